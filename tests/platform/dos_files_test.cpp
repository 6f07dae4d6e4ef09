#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/disks.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"
#include "platform/dos/locks.h"
#include "platform/dos/paths.h"
#include "tests/support/dos_test_dir.h"

namespace bwq::dos {
namespace {

using bwq::testing::DosTestDir;

constexpr std::size_t kSize = 147;

// A record of one repeated byte shows by its fill which write it came from, and a partly
// overwritten one would not compare equal.
std::array<uint8_t, kSize> Record(uint8_t fill) {
  std::array<uint8_t, kSize> r;
  r.fill(fill);
  return r;
}

// Drive C is the test directory itself and also the current directory, so bare names and names
// under "c:\\" reach the same files.
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDriveTable("C=" + dir_.Path());
    dir_.Cd("");
  }
  DosTestDir dir_;
};

TEST_F(RecordFileTest, WritesAppendAtTheCountAndReadBackInOrder) {
  RecordFile file;
  ASSERT_EQ(file.Create("bwquen.mnu", kSize), 0);
  for (uint8_t i = 1; i <= 3; ++i) ASSERT_EQ(file.Write(Record(i).data()), 0);
  long count = 0;
  ASSERT_EQ(file.Count(count), 0);
  EXPECT_EQ(count, 3);
  // Positions start at 0, so this selects the second record, and the write below replaces the 2
  // with a 9.
  ASSERT_EQ(file.Seek(1), 0);
  ASSERT_EQ(file.Write(Record(9).data()), 0);  // in place
  ASSERT_EQ(file.Seek(3), 0);
  ASSERT_EQ(file.Write(Record(4).data()), 0);  // at the count: appended
  EXPECT_EQ(file.Position(), 4);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(std::filesystem::file_size(dir_.Path("bwquen.mnu")), 4 * kSize);

  RecordFile again;
  ASSERT_EQ(again.OpenExisting("BWQUEN.MNU", kSize), 0);
  std::array<uint8_t, kSize> r{};
  // The file was reopened under another case, and the order shows one replacement and one append:
  // 1, 9, 3, 4.
  for (uint8_t expected : {1, 9, 3, 4}) {
    ASSERT_EQ(again.Read(r.data()), 0);
    EXPECT_EQ(r, Record(expected));
  }
  EXPECT_EQ(again.Read(r.data()), kReadPastEnd);
}

TEST_F(RecordFileTest, CountRoundsDownAndReadsPastTheEndFail) {
  // 15 * 147 = 2205 bytes make 15 whole records, and one byte is left over.
  dir_.WriteFile("m", std::string(15 * kSize + 1, 'a'));  // 2206 bytes
  RecordFile file;
  ASSERT_EQ(file.OpenExisting("m", kSize), 0);
  long count = 0;
  ASSERT_EQ(file.Count(count), 0);
  EXPECT_EQ(count, 15);
  std::array<uint8_t, kSize> r = Record(0x11);
  ASSERT_EQ(file.Seek(15), 0);
  EXPECT_EQ(file.Read(r.data()), kReadPastEnd);  // one byte is there, not a record
  EXPECT_EQ(file.Position(), 15);
  // The failed read has neither moved the position nor put the odd byte into the caller's buffer.
  EXPECT_EQ(r, Record(0x11));
  ASSERT_EQ(file.Seek(14), 0);
  EXPECT_EQ(file.Read(r.data()), 0);
  EXPECT_EQ(r, Record('a'));
  EXPECT_EQ(file.Position(), 15);
  // The next record written goes over the odd byte.
  ASSERT_EQ(file.Write(Record(2).data()), 0);
  // Record 15 starts at byte 2205, where the odd byte was, and ends at 16 * 147 = 2352.
  EXPECT_EQ(std::filesystem::file_size(dir_.Path("m")), 16 * kSize);
}

TEST_F(RecordFileTest, AnEmptyFileHasNoRecordToRead) {
  dir_.WriteFile("empty", "");
  RecordFile file;
  ASSERT_EQ(file.OpenExisting("empty", 228), 0);
  std::array<uint8_t, 228> r{};
  EXPECT_EQ(file.Read(r.data()), kReadPastEnd);
  EXPECT_EQ(file.Position(), 0);
}

// Opening an existing file must not truncate it: the file has 238 bytes, and the 10 after the
// first record have to survive.
TEST_F(RecordFileTest, RewritingTheFirstRecordLeavesTheRestOfTheFile) {
  std::string bytes(228 + 10, 'z');
  dir_.WriteFile("BWQuen.CFG", bytes);
  RecordFile file;
  ASSERT_EQ(file.OpenExisting("bwquen.CFG", 228), 0);
  std::array<uint8_t, 228> r{};
  ASSERT_EQ(file.Read(r.data()), 0);
  r[0] = 1;
  // The read moved the position to record 1. Without going back, the write would land at byte 228
  // and lengthen the file.
  ASSERT_EQ(file.Seek(0), 0);
  ASSERT_EQ(file.Write(r.data()), 0);
  ASSERT_EQ(file.Close(), 0);
  bytes[0] = 1;
  EXPECT_EQ(dir_.ReadFile("BWQuen.CFG"), bytes);
}

TEST_F(RecordFileTest, OpeningAndClosingFailures) {
  RecordFile file;
  // A missing file in an existing directory and a missing directory give different errors, and a
  // failed open leaves the object closed.
  EXPECT_EQ(file.OpenExisting("missing.mnu", kSize), kFileNotFound);
  EXPECT_EQ(file.OpenExisting("nodir\\missing.mnu", kSize), kPathNotFound);
  EXPECT_EQ(file.Create("nodir\\new.mnu", kSize), kPathNotFound);
  EXPECT_FALSE(file.IsOpen());
  std::array<uint8_t, kSize> r{};
  long count = 0;
  EXPECT_EQ(file.Read(r.data()), kFileNotOpen);
  EXPECT_EQ(file.Write(r.data()), kFileNotOpen);
  EXPECT_EQ(file.Seek(0), kFileNotOpen);
  EXPECT_EQ(file.Count(count), kFileNotOpen);
  ASSERT_EQ(file.Create("new.mnu", kSize), 0);
  EXPECT_EQ(file.Close(), 0);
  // A second Close is reported as an error, not ignored.
  EXPECT_EQ(file.Close(), kFileNotOpen);
}

TEST_F(RecordFileTest, CreateTruncatesAndTheFileIsNotInherited) {
  dir_.WriteFile("Old.Mnu", std::string(3 * kSize, 'o'));
  RecordFile file;
  ASSERT_EQ(file.Create("old.mnu", kSize), 0);
  long count = -1;
  ASSERT_EQ(file.Count(count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("old.mnu")));  // the existing name was used
  BlockFile block;
  ASSERT_EQ(block.OpenExisting("old.mnu"), 0);
  // Close-on-exec keeps the descriptor out of programs that this process starts.
  EXPECT_NE(fcntl(block.Fd(), F_GETFD) & FD_CLOEXEC, 0);
}

// A data file named as it is written in the current directory, or in
// another case, or something else of that name: what opens (and under
// which host name), and what is refused and how, without waiting on a FIFO.
TEST_F(RecordFileTest, OpensWhatItsNameFindsAndRefusesTheRest) {
  dir_.WriteFile("Exact.Mnu", std::string(kSize, 'e'));
  dir_.WriteFile("UPPER.MNU", std::string(kSize, 'u'));
  dir_.WriteFile("ro.mnu", std::string(kSize, 'r'));
  chmod(dir_.Path("ro.mnu").c_str(), 0444);
  dir_.WriteFile("Sealed.Mnu", std::string(kSize, 's'));
  chmod(dir_.Path("Sealed.Mnu").c_str(), 0);
  dir_.MakeDirs("Dir.Mnu");
  ASSERT_EQ(mkfifo(dir_.Path("Pipe.Mnu").c_str(), 0644), 0);
  ASSERT_EQ(symlink("Exact.Mnu", dir_.Path("Link.Mnu").c_str()), 0);
  ASSERT_EQ(symlink("gone", dir_.Path("Gone.Mnu").c_str()), 0);
  // A link to nothing of the name as written wins over a file in another case.
  ASSERT_EQ(symlink("gone", dir_.Path("Twin.Mnu").c_str()), 0);
  dir_.WriteFile("TWIN.MNU", std::string(kSize, 't'));
  struct Case {
    const char* name;
    int write_error;   // RecordFile::OpenExisting, for reading and writing
    int read_error;    // BlockFile::OpenRead
    const char* host;  // the host name opened
    char first;        // its first byte
  };
  const Case cases[] = {
      {"Exact.Mnu", 0, 0, "Exact.Mnu", 'e'},
      {"exact.mnu", 0, 0, "Exact.Mnu", 'e'},
      {"Upper.Mnu", 0, 0, "UPPER.MNU", 'u'},
      {"Link.Mnu", 0, 0, "Link.Mnu", 'e'},
      {"ro.mnu", kAccessDenied, 0, "ro.mnu", 'r'},
      {"Dir.Mnu", kAccessDenied, kAccessDenied, "", 0},
      {"Pipe.Mnu", kAccessDenied, kAccessDenied, "", 0},
      {"Gone.Mnu", kFileNotFound, kFileNotFound, "", 0},
      {"Twin.Mnu", kFileNotFound, kFileNotFound, "", 0},
      {"twin.mnu", 0, 0, "TWIN.MNU", 't'},  // the first of the two in byte order
      {"None.Mnu", kFileNotFound, kFileNotFound, "", 0},
  };
  for (const Case& c : cases) {
    RecordFile records;
    EXPECT_EQ(records.OpenExisting(c.name, kSize), c.write_error) << c.name;
    BlockFile block;
    EXPECT_EQ(block.OpenRead(c.name), c.read_error) << c.name;
    if (c.read_error != 0) continue;
    EXPECT_EQ(block.HostPath(), dir_.Path(c.host)) << c.name;
    uint8_t byte = 0;
    std::size_t done = 0;
    ASSERT_EQ(block.Read(&byte, 1, done), 0) << c.name;
    EXPECT_EQ(byte, c.first) << c.name;
    EXPECT_EQ(fcntl(block.Fd(), F_GETFL) & O_NONBLOCK, 0) << c.name;
    if (c.write_error != 0) continue;
    EXPECT_EQ(records.HostPath(), dir_.Path(c.host)) << c.name;
    EXPECT_EQ(fcntl(records.Fd(), F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDWR) << c.name;
    EXPECT_NE(fcntl(records.Fd(), F_GETFD) & FD_CLOEXEC, 0) << c.name;
  }
  // Without the right to read it, as a user; root reads any file.
  RecordFile records;
  EXPECT_EQ(records.OpenExisting("Sealed.Mnu", kSize), kAccessDenied);
  BlockFile block;
  EXPECT_EQ(block.OpenRead("sealed.mnu"), geteuid() == 0 ? 0 : kAccessDenied);
}

// Whether another open file of the same file could lock bytes
// [start, start + length) for writing now.
bool LockedElsewhere(const std::string& host_path, off_t start, off_t length) {
  // Open file description locks belong to one open of the file, so a second open in the same
  // process conflicts with the first just as another process would.
  const int fd = open(host_path.c_str(), O_RDWR | O_CLOEXEC);
  // The zeroed fields matter: Linux requires l_pid to be 0 for these lock commands.
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = start;
  probe.l_len = length;
  // F_OFD_GETLK takes no lock. It sets l_type to F_UNLCK when the range is free and otherwise
  // describes the lock in the way.
  const bool locked = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return locked;
}

TEST_F(RecordFileTest, RecordLockHoldsOneRecordUntilReleased) {
  RecordFile file;
  ASSERT_EQ(file.Create("bwquen.mnu", kSize), 0);
  for (uint8_t i = 1; i <= 3; ++i) ASSERT_EQ(file.Write(Record(i).data()), 0);
  const std::string path = dir_.Path("bwquen.mnu");
  {
    RangeLock lock;
    ASSERT_EQ(lock.Acquire(file, 1), 0);
    // Record 1 covers bytes 147 to 293; its neighbours on both sides must stay free.
    EXPECT_TRUE(LockedElsewhere(path, kSize, kSize));
    EXPECT_FALSE(LockedElsewhere(path, 0, kSize));
    EXPECT_FALSE(LockedElsewhere(path, 2 * kSize, kSize));
    lock.Release();
    EXPECT_FALSE(LockedElsewhere(path, kSize, kSize));
    // A released lock object can be used again, here for another record.
    ASSERT_EQ(lock.Acquire(file, 2), 0);
    EXPECT_TRUE(LockedElsewhere(path, 2 * kSize, kSize));
  }
  // No Release was called for record 2; leaving the scope freed it while the file stayed open.
  EXPECT_FALSE(LockedElsewhere(path, 2 * kSize, kSize));
  RecordFile closed;
  RangeLock none;
  EXPECT_EQ(none.Acquire(closed, 0), kFileNotOpen);
}

// The open file is compared with whatever its host path leads to now, so a rename, a substitute
// and a deletion can be told apart while the file stays open.
TEST_F(RecordFileTest, KnowsWhenItsNameNoLongerLeadsToIt) {
  using Presence = RecordFile::Presence;
  dir_.WriteFile("BWQuen.Mnu", std::string(kSize, 'x'));
  RecordFile file;
  ASSERT_EQ(file.OpenExisting("bwquen.mnu", kSize), 0);
  EXPECT_EQ(file.HostPath(), dir_.Path("BWQuen.Mnu"));
  EXPECT_EQ(file.StillInPlace(), Presence::kInPlace);
  std::filesystem::rename(dir_.Path("BWQuen.Mnu"), dir_.Path("away"));
  EXPECT_EQ(file.StillInPlace(), Presence::kRemoved);
  // The first file still exists as "away", so the new one under the old name is certain to be a
  // different file.
  dir_.WriteFile("BWQuen.Mnu", std::string(kSize, 'y'));
  EXPECT_EQ(file.StillInPlace(), Presence::kReplaced);
  std::filesystem::remove(dir_.Path("BWQuen.Mnu"));
  std::filesystem::rename(dir_.Path("away"), dir_.Path("BWQuen.Mnu"));
  // Moving the original back restores the answer: the state is looked up anew and not remembered.
  EXPECT_EQ(file.StillInPlace(), Presence::kInPlace);
  std::filesystem::remove(dir_.Path("BWQuen.Mnu"));
  EXPECT_EQ(file.StillInPlace(), Presence::kRemoved);
}

TEST_F(RecordFileTest, BlockFilesCopyByteForByte) {
  std::string data;
  // 31 is odd, so the pattern runs through all 256 byte values before it repeats. That includes
  // zero and the bytes a text mode might alter.
  for (int i = 0; i < 40000; ++i) data += static_cast<char>(i * 31);
  dir_.WriteFile("src.bin", data);
  BlockFile in, out;
  ASSERT_EQ(in.OpenRead("SRC.BIN"), 0);
  ASSERT_EQ(out.Create("dst.bin"), 0);
  std::vector<uint8_t> buffer(16384);
  std::vector<std::size_t> blocks;
  for (;;) {
    std::size_t done = 0;
    ASSERT_EQ(in.Read(buffer.data(), buffer.size(), done), 0);
    // The end of the file is a successful read of zero bytes, not kReadPastEnd as with records.
    if (done == 0) break;
    blocks.push_back(done);
    ASSERT_EQ(out.Write(buffer.data(), done), 0);
  }
  // A short last block is normal: 40000 - 2 * 16384 leaves 7232 bytes.
  EXPECT_EQ(blocks, (std::vector<std::size_t>{16384, 16384, 40000 - 2 * 16384}));
  EXPECT_EQ(in.Close(), 0);
  EXPECT_EQ(out.Close(), 0);
  EXPECT_EQ(out.Close(), kFileNotOpen);
  EXPECT_EQ(dir_.ReadFile("dst.bin"), data);
  EXPECT_EQ(in.OpenRead("none.bin"), kFileNotFound);
}

class FileNamesTest : public RecordFileTest {};

// A plain host rename would replace an existing target. Here the target is refused, whatever its
// case, and both files keep their contents.
TEST_F(FileNamesTest, RenameRefusesAnExistingName) {
  dir_.WriteFile("a.txt", "A");
  dir_.WriteFile("B.TXT", "B");
  EXPECT_EQ(Rename("a.txt", "b.txt"), kAccessDenied);
  EXPECT_EQ(Rename("a.txt", "A.TXT"), kAccessDenied);  // the same name to DOS
  EXPECT_EQ(dir_.ReadFile("a.txt"), "A");
  EXPECT_EQ(dir_.ReadFile("B.TXT"), "B");
  EXPECT_EQ(Rename("missing.txt", "c.txt"), kFileNotFound);
  EXPECT_EQ(Rename("a.txt", "nodir\\c.txt"), kPathNotFound);

  dir_.MakeDirs("Sub");
  // A rename may move a file to another directory of the same drive. The directory is matched
  // without regard to case, and the new name keeps the case given.
  EXPECT_EQ(Rename("a.txt", "c:\\sub\\moved.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("a.txt")));
  EXPECT_EQ(dir_.ReadFile("Sub/moved.txt"), "A");
}

TEST_F(FileNamesTest, RenameToAnotherDriveIsRefused) {
  dir_.MakeDirs("c");
  dir_.MakeDirs("d");
  dir_.WriteFile("c/f.txt", "F");
  SetDriveTable("C=" + dir_.Path("c") + ";D=" + dir_.Path("d"));
  // Both drives lie in the same test directory, so the refusal has to come from the drives and not
  // from the host's rename.
  EXPECT_EQ(Rename("c:\\f.txt", "d:\\f.txt"), kNotSameDevice);
  EXPECT_EQ(dir_.ReadFile("c/f.txt"), "F");
}

// One file under many names: another case, a link, another drive mapped
// onto the same directory; a copy with the same bytes is another file.
TEST_F(FileNamesTest, SameFileKnowsOneFileUnderItsNames) {
  dir_.MakeDirs("Sub");
  dir_.WriteFile("Sub/Data.bin", "d");
  dir_.WriteFile("Sub/copy.bin", "d");
  // The link gives the file a second host path, which must count as the same file.
  ASSERT_EQ(symlink(dir_.Path("Sub/Data.bin").c_str(), dir_.Path("link.bin").c_str()), 0);
  SetDriveTable("C=" + dir_.Path() + ";D=" + dir_.Path("Sub"));
  BlockFile open;
  ASSERT_EQ(open.OpenRead("c:\\sub\\data.bin"), 0);
  for (const char* name : {"C:\\SUB\\DATA.BIN", "sub\\data.bin", "link.bin", "d:\\data.bin"}) {
    EXPECT_TRUE(SameFile(open, name)) << name;
  }
  // In turn: a copy with equal bytes, a directory, a missing name and a drive that is not mapped.
  for (const char* name : {"sub\\copy.bin", "sub", "none.bin", "x:\\data.bin"}) {
    EXPECT_FALSE(SameFile(open, name)) << name;
  }
  EXPECT_TRUE(SameFile(dir_.Path("link.bin"), dir_.Path("Sub/Data.bin")));
  EXPECT_FALSE(SameFile(dir_.Path("Sub/copy.bin"), dir_.Path("Sub/Data.bin")));
  // Two equal paths are not enough; a file that does not exist is not the same as itself.
  EXPECT_FALSE(SameFile(dir_.Path("none"), dir_.Path("none")));
  ASSERT_EQ(open.Close(), 0);
  EXPECT_FALSE(SameFile(open, "sub\\data.bin"));  // nothing is open
}

TEST_F(FileNamesTest, EraseAndTheExistenceTests) {
  dir_.WriteFile("Note.txt", "n");
  dir_.WriteFile("ro.txt", "r");
  chmod(dir_.Path("ro.txt").c_str(), 0444);
  dir_.MakeDirs("Dir");
  EXPECT_TRUE(CanOpenReadWrite("NOTE.TXT"));
  EXPECT_TRUE(Exists("note.txt"));
  EXPECT_TRUE(Exists("ro.txt"));
  EXPECT_FALSE(CanOpenReadWrite("ro.txt"));  // also for root, who may write anything
  // Exists accepts directories, unlike FSearch, while CanOpenReadWrite needs a file that can be
  // written.
  EXPECT_TRUE(Exists("dir"));
  EXPECT_FALSE(CanOpenReadWrite("dir"));
  EXPECT_FALSE(CanOpenReadWrite("none.txt"));
  EXPECT_FALSE(Exists("none.txt"));

  EXPECT_EQ(Erase("dir"), kAccessDenied);
  EXPECT_EQ(Erase("none.txt"), kFileNotFound);
  EXPECT_EQ(Erase("nodir\\none.txt"), kPathNotFound);
  EXPECT_EQ(Erase("note.TXT"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("Note.txt")));
}

// A file without write permission is read-only to DOS, whoever runs the
// program: it can be read and renamed, not written, truncated or erased.
TEST_F(FileNamesTest, ReadOnlyFilesAreNotWrittenOrErased) {
  dir_.WriteFile("ro.dat", "keep");
  chmod(dir_.Path("ro.dat").c_str(), 0444);
  RecordFile records;
  EXPECT_EQ(records.OpenExisting("RO.DAT", 2), kAccessDenied);
  EXPECT_EQ(records.Create("ro.dat", 2), kAccessDenied);
  BlockFile block;
  EXPECT_EQ(block.OpenExisting("ro.dat"), kAccessDenied);
  EXPECT_EQ(block.Create("ro.dat"), kAccessDenied);
  EXPECT_EQ(Erase("ro.dat"), kAccessDenied);
  EXPECT_EQ(dir_.ReadFile("ro.dat"), "keep");
  ASSERT_EQ(block.OpenRead("ro.dat"), 0);
  EXPECT_EQ(block.Close(), 0);
  // Renaming changes the directory entry and not the contents, so read-only does not prevent it.
  EXPECT_EQ(Rename("ro.dat", "moved.dat"), 0);
  EXPECT_EQ(dir_.ReadFile("moved.dat"), "keep");
}

// A symbolic link stands for what it points to: a file's write permission
// and a directory's being one are looked at through it.
TEST_F(FileNamesTest, LinksAreJudgedByWhatTheyPointTo) {
  dir_.MakeDirs("Real");
  dir_.WriteFile("Real/ro.dat", "keep");
  dir_.WriteFile("Real/rw.dat", "rw");
  chmod(dir_.Path("Real/ro.dat").c_str(), 0444);
  ASSERT_EQ(symlink(dir_.Path("Real/ro.dat").c_str(), dir_.Path("ro.lnk").c_str()), 0);
  ASSERT_EQ(symlink(dir_.Path("Real/rw.dat").c_str(), dir_.Path("rw.lnk").c_str()), 0);
  ASSERT_EQ(symlink(dir_.Path("Real").c_str(), dir_.Path("dir.lnk").c_str()), 0);
  BlockFile block;
  EXPECT_EQ(block.OpenExisting("ro.lnk"), kAccessDenied);
  EXPECT_EQ(block.OpenExisting("dir.lnk\\ro.dat"), kAccessDenied);
  EXPECT_EQ(Erase("ro.lnk"), kAccessDenied);
  ASSERT_EQ(block.OpenExisting("rw.lnk"), 0);
  EXPECT_EQ(block.Close(), 0);
  ASSERT_EQ(block.OpenExisting("DIR.LNK\\RW.DAT"), 0);
  EXPECT_EQ(block.Close(), 0);
  EXPECT_EQ(block.OpenExisting("rw.lnk\\x.dat"), kPathNotFound);  // a file, no directory
  EXPECT_EQ(ChangeDir("rw.lnk"), kPathNotFound);
  ASSERT_EQ(ChangeDir("dir.lnk"), 0);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir_.Path("Real")));
  EXPECT_EQ(dir_.ReadFile("Real/ro.dat"), "keep");
}

// While the current directory is kept, a change of directory made here is
// seen at once, names resolved after it included; one made elsewhere is
// seen once the keeping ends.
TEST_F(FileNamesTest, AKeptCurrentDirectoryFollowsItsChanges) {
  namespace fs = std::filesystem;
  dir_.MakeDirs("Sub");
  dir_.WriteFile("Sub/in.dat", "in");
  const std::string top = fs::canonical(dir_.Path()).string();
  const std::string sub = fs::canonical(dir_.Path("Sub")).string();
  KeepCurrentDirectory(true);
  EXPECT_EQ(CurrentHostDir(), top);
  ASSERT_EQ(ChangeDir("sub"), 0);
  EXPECT_EQ(CurrentHostDir(), sub);
  EXPECT_TRUE(Exists("in.dat"));
  EXPECT_EQ(ChangeDir("none"), kPathNotFound);
  EXPECT_EQ(CurrentHostDir(), sub);
  ASSERT_EQ(ChangeDir("c:\\"), 0);
  EXPECT_FALSE(Exists("in.dat"));
  KeepCurrentDirectory(false);
  dir_.Cd("Sub");
  EXPECT_EQ(CurrentHostDir(), sub);
  EXPECT_TRUE(Exists("in.dat"));
}

// The current directory whatever the length of its name, past the room
// the first ask gives it, and names resolved in it.
TEST_F(FileNamesTest, ALongCurrentDirectoryIsAskedWhole) {
  std::string deep;
  for (const std::size_t length : {100, 300, 700, 1500}) {
    while (dir_.Path(deep).size() < length)
      deep += (deep.empty() ? "" : "/") + std::string(60, 'd');
    dir_.MakeDirs(deep);
    dir_.WriteFile(deep + "/Here.txt", "h");
    dir_.Cd(deep);
    EXPECT_EQ(CurrentHostDir(), dir_.Path(deep)) << length;
    EXPECT_EQ(ResolveExisting("here.txt").host_path, dir_.Path(deep + "/Here.txt")) << length;
  }
}

TEST_F(FileNamesTest, MakeAndRemoveDirectories) {
  EXPECT_EQ(MakeDir("c:\\New"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("New")));
  EXPECT_EQ(MakeDir("c:\\new"), kAccessDenied);  // exists
  EXPECT_EQ(MakeDir("c:\\none\\sub"), kPathNotFound);
  EXPECT_EQ(MakeDir("q:\\sub"), kInvalidDrive);
  EXPECT_EQ(MakeDir("new\\Sub"), 0);
  dir_.WriteFile("New/Sub/f", "f");
  // The file inside blocks the removal; it is deleted below so that the later refusal can come
  // only from the current directory.
  EXPECT_EQ(RemoveDir("c:\\new\\sub"), kAccessDenied);  // not empty
  EXPECT_EQ(RemoveDir("c:\\none"), kPathNotFound);
  EXPECT_EQ(RemoveDir("new\\sub\\f"), kPathNotFound);  // a file
  std::filesystem::remove(dir_.Path("New/Sub/f"));
  ASSERT_EQ(ChangeDir("c:\\new\\sub"), 0);
  EXPECT_EQ(RemoveDir("c:\\new\\sub"), kCurrentDirectory);
  EXPECT_EQ(RemoveDir("c:\\"), kCurrentDirectory);  // a drive's root stays
  // One level up, New is current, so the bare name SUB finds the directory, which is now empty and
  // no longer in use.
  ASSERT_EQ(ChangeDir(".."), 0);
  EXPECT_EQ(RemoveDir("SUB"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("New/Sub")));
}

// Each drive remembers its own directory, and changing to a path on another drive also makes that
// drive current.
TEST_F(FileNamesTest, ChangeDirKeepsACurrentDirectoryPerDrive) {
  dir_.MakeDirs("c/BW/Work");
  dir_.MakeDirs("d/Files");
  SetDriveTable("C=" + dir_.Path("c") + ";D=" + dir_.Path("d"));
  ASSERT_EQ(ChangeDir("c:\\bw"), 0);
  EXPECT_EQ(CurrentDrive(), 'C');
  ASSERT_EQ(ChangeDir("d:\\files"), 0);
  EXPECT_EQ(CurrentDrive(), 'D');
  EXPECT_EQ(CurrentHostDir(), dir_.Path("d/Files"));
  // "c:work" starts from drive C's own current directory.
  EXPECT_EQ(ResolveExisting("c:work").host_path, dir_.Path("c/BW/Work"));
  // A bare drive letter returns to the directory remembered for C, not to its root.
  ASSERT_EQ(ChangeDir("c:"), 0);
  EXPECT_EQ(CurrentHostDir(), dir_.Path("c/BW"));
  EXPECT_EQ(CurrentDrive(), 'C');

  EXPECT_EQ(ChangeDir(""), 0);  // nothing changes
  EXPECT_EQ(CurrentHostDir(), dir_.Path("c/BW"));
  EXPECT_EQ(ChangeDir("c:\\bw\\missing"), kPathNotFound);
  EXPECT_EQ(ChangeDir("missing\\x"), kPathNotFound);
  EXPECT_EQ(ChangeDir("e:\\"), kInvalidDrive);
  // None of the failed changes moved the current directory or drive.
  EXPECT_EQ(CurrentHostDir(), dir_.Path("c/BW"));
}

// The host's disks read the file system under the drive's root; the
// figures themselves come from the file system the test directory is on,
// so only its size (which does not move) is compared exactly.
// A directory of a drive, named as it is written or in another case, with
// doubled or trailing separators, "." and "..", through links: where a
// change of directory lands (the drive's own current directory with it),
// and what it refuses.
TEST_F(FileNamesTest, ChangeDirLandsWhereItsPathLeads) {
  dir_.MakeDirs("c/BW/Work");
  dir_.MakeDirs("c/Other");
  dir_.MakeDirs("d");
  dir_.WriteFile("c/BW/Note.txt", "n");
  ASSERT_EQ(symlink("BW", dir_.Path("c/Bw.lnk").c_str()), 0);
  ASSERT_EQ(symlink("BW/Note.txt", dir_.Path("c/Note.lnk").c_str()), 0);
  ASSERT_EQ(symlink("gone", dir_.Path("c/Gone.lnk").c_str()), 0);
  SetDriveTable("C=" + dir_.Path("c") + ";D=" + dir_.Path("d"));
  struct Case {
    const char* dos;
    int error;
    const char* lands;  // under the test directory
  };
  const Case cases[] = {
      {"C:\\BW\\Work", 0, "c/BW/Work"},
      {"c:/BW/Work", 0, "c/BW/Work"},
      {"c:\\bw\\work", 0, "c/BW/Work"},
      {"c:\\BW\\\\Work\\", 0, "c/BW/Work"},
      {"c:\\BW\\.\\Work", 0, "c/BW/Work"},
      {"c:\\Other\\..\\BW", 0, "c/BW"},
      {"c:\\Bw.lnk", 0, "c/Bw.lnk"},
      {"c:\\Bw.lnk\\Work", 0, "c/Bw.lnk/Work"},
      {"c:\\BW\\Note.txt", kPathNotFound, nullptr},
      {"c:\\Note.lnk", kPathNotFound, nullptr},
      {"c:\\Gone.lnk", kPathNotFound, nullptr},
      {"c:\\BW\\None", kPathNotFound, nullptr},
      {"c:\\BW\\Note.txt\\x", kPathNotFound, nullptr},
      {"c:\\..", kPathNotFound, nullptr},
      {"e:\\BW", kInvalidDrive, nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ChangeDir("c:\\Other"), 0);
    EXPECT_EQ(ChangeDir(c.dos), c.error) << c.dos;
    const std::string lands = dir_.Path(c.lands ? c.lands : "c/Other");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(lands)) << c.dos;
    EXPECT_EQ(CurrentDrive(), 'C') << c.dos;
    // Drive C's own current directory, as its names were found.
    ASSERT_EQ(ChangeDir("d:\\"), 0);
    EXPECT_EQ(ResolveExisting("c:").host_path, lands) << c.dos;
  }
}

// The host's disks read the file system under the drive's root; the
// figures themselves come from the file system the test directory is on,
// so only its size (which does not move) is compared exactly.
TEST_F(FileNamesTest, HostDisksReadTheMappedDrivesFileSystem) {
  SetDriveTable("D=" + dir_.Path());
  struct statvfs fs {};
  ASSERT_EQ(statvfs(dir_.Path().c_str(), &fs), 0);
  // f_blocks counts units of f_frsize bytes, so the product is the size in bytes.
  const auto size = static_cast<int64_t>(fs.f_blocks * fs.f_frsize);
  HostDisks disks;
  // Drives are numbered from 1 for A, which makes D number 4; 0 stands for the current drive.
  DiskFigures d = disks.Figures(4);
  EXPECT_EQ(d.size_bytes, size);
  EXPECT_GE(d.free_bytes, 0);
  EXPECT_LE(d.free_bytes, size);
  ASSERT_EQ(ChangeDir("d:\\"), 0);
  EXPECT_EQ(disks.Figures(0).size_bytes, size);  // the current drive is D
  // A and C are not in the table, and 27 and 255 lie beyond Z. Both figures are -1, which can't be
  // mistaken for a full disk with 0 bytes free.
  for (int missing : {1, 3, 27, 255}) {
    DiskFigures m = disks.Figures(missing);
    EXPECT_EQ(m.free_bytes, -1) << missing;
    EXPECT_EQ(m.size_bytes, -1) << missing;
  }
}

}  // namespace
}  // namespace bwq::dos
