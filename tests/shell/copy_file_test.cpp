#include "shell/copy_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "tests/support/scratch.h"

namespace bwq::shell {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::WriteAll;

std::string Pattern(std::size_t size, int seed = 7) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>((i * 31 + seed * (i / 977)) & 0xFF);
  return s;
}

ino_t Inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CopyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_ / "c");
    fs::create_directory(dir_ / "d");
    dos::SetDriveTable("C=" + (dir_ / "c").string() + ";D=" + (dir_ / "d").string());
  }
  void TearDown() override {
    dos::SetDriveTable("");
    dos::UseKernelCopy(true);
  }
  uint16_t Copy(const std::string& source, const std::string& dest, bool move) {
    uint16_t result = 12345;
    CopyFile(source, dest, result, move);
    return result;
  }
  // In a child: a file size limit of 40000 bytes, so the third block's
  // write fails as on a full disk. Exits 0 when the copy failed cleanly.
  [[noreturn]] void CopyUnderSizeLimit(const std::string& bytes, bool move) {
    const std::vector<std::string> destination_before = Listing(dir_ / "d");
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{40000, 40000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    uint16_t result = 0;
    CopyFile("C:\\SRC.DAT", "D:\\DST.DAT", result, move);
    bool ok = result != 0 && Listing(dir_ / "d") == destination_before &&
              ReadAll(dir_ / "c" / "src.dat") == bytes &&
              (destination_before.empty() || ReadAll(dir_ / "d" / "dst.dat") == "old contents");
    std::fprintf(stderr, "result %u\n", result);
    std::_Exit(ok ? 0 : 1);
  }
  testing::ScratchDir scratch_{"bwq-copy"};
  const fs::path dir_ = scratch_.path();

 private:
  testing::ScopedCwd cwd_{dir_};
};

// By the kernel and through the buffer alike.
TEST_F(CopyFileTest, CopiesEveryByteIncludingAShortLastBlock) {
  for (bool kernel : {true, false}) {
    dos::UseKernelCopy(kernel);
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1000}, kCopyBlockSize, 3 * kCopyBlockSize + 17}) {
      SCOPED_TRACE(std::to_string(size) + (kernel ? " by the kernel" : " through the buffer"));
      std::string bytes = Pattern(size);
      WriteAll(dir_ / "src.dat", bytes);
      EXPECT_EQ(Copy("src.dat", "dst.dat", false), 0);
      EXPECT_EQ(ReadAll(dir_ / "dst.dat"), bytes);
      EXPECT_EQ(ReadAll(dir_ / "src.dat"), bytes);
      EXPECT_EQ(fs::file_size(dir_ / "dst.dat"), size);
    }
  }
}

TEST_F(CopyFileTest, RefusesEveryNameOfTheSourceItselfAndLeavesItAlone) {
  std::string bytes = Pattern(5000);
  WriteAll(dir_ / "c" / "data.dat", bytes);
  fs::create_hard_link(dir_ / "c" / "data.dat", dir_ / "c" / "hard.dat");
  fs::create_symlink(dir_ / "c" / "data.dat", dir_ / "c" / "soft.dat");
  fs::create_directory_symlink(dir_ / "c", dir_ / "d" / "alias");
  ino_t inode = Inode(dir_ / "c" / "data.dat");
  std::vector<std::string> before = Listing(dir_);
  const std::string full = (dir_ / "c" / "data.dat").string();
  const std::vector<std::string> dests = {
      "c/data.dat",          // the same string
      "c/DATA.DAT",          // another letter case
      "C/Data.Dat",          // case in the directory too
      full,                  // a full path against a relative one
      "./c/../c/data.dat",   // another way through the directories
      "c/hard.dat",          // a hard link
      "c/soft.dat",          // a symbolic link
      "C:\\DATA.DAT",        // the drive the file is on
      "D:\\ALIAS\\data.dat"  // another drive that reaches the same directory
  };
  for (bool move : {false, true}) {
    for (const std::string& dest : dests) {
      SCOPED_TRACE(dest + (move ? " (move)" : " (copy)"));
      EXPECT_EQ(Copy("c/data.dat", dest, move), 5);
      EXPECT_EQ(ReadAll(dir_ / "c" / "data.dat"), bytes);
      EXPECT_EQ(Inode(dir_ / "c" / "data.dat"), inode);
      EXPECT_EQ(Listing(dir_), before);
    }
  }
}

TEST_F(CopyFileTest, AMissingSourceOrDestinationDirectoryGivesTheDosError) {
  EXPECT_EQ(Copy("nothing.dat", "dst.dat", false), 2);
  EXPECT_EQ(Copy("nothing.dat", "dst.dat", true), 2);
  EXPECT_FALSE(fs::exists(dir_ / "dst.dat"));
  WriteAll(dir_ / "src.dat", "abc");
  EXPECT_EQ(Copy("src.dat", "nodir/dst.dat", false), 3);
  EXPECT_EQ(Copy("src.dat", "nodir/dst.dat", true), 3);
  EXPECT_EQ(ReadAll(dir_ / "src.dat"), "abc");
}

TEST_F(CopyFileTest, MoveWithinADriveIsARename) {
  std::string bytes = Pattern(70000);
  WriteAll(dir_ / "c" / "old.dat", bytes);
  ino_t inode = Inode(dir_ / "c" / "old.dat");
  fs::create_directory(dir_ / "c" / "sub");
  EXPECT_EQ(Copy("C:\\OLD.DAT", "C:\\SUB\\NEW.DAT", true), 0);
  EXPECT_FALSE(fs::exists(dir_ / "c" / "old.dat"));
  EXPECT_EQ(Inode(dir_ / "c" / "sub" / "NEW.DAT"), inode);
  EXPECT_EQ(ReadAll(dir_ / "c" / "sub" / "NEW.DAT"), bytes);
}

TEST_F(CopyFileTest, AnExistingDestinationIsOverwrittenByCopyAndByMove) {
  std::string bytes = Pattern(20000);
  for (bool move : {false, true}) {
    SCOPED_TRACE(move);
    WriteAll(dir_ / "src.dat", bytes);
    WriteAll(dir_ / "dst.dat", std::string(50000, 'x'));
    EXPECT_EQ(Copy("src.dat", "dst.dat", move), 0);
    EXPECT_EQ(ReadAll(dir_ / "dst.dat"), bytes);
    EXPECT_EQ(fs::exists(dir_ / "src.dat"), !move);
  }
}

TEST_F(CopyFileTest, MoveAcrossDrivesCopiesAndErasesTheSource) {
  std::string bytes = Pattern(40000);
  WriteAll(dir_ / "c" / "a.dat", bytes);
  ino_t inode = Inode(dir_ / "c" / "a.dat");
  EXPECT_EQ(Copy("C:\\A.DAT", "D:\\B.DAT", true), 0);
  EXPECT_FALSE(fs::exists(dir_ / "c" / "a.dat"));
  EXPECT_EQ(ReadAll(dir_ / "d" / "B.DAT"), bytes);
  EXPECT_NE(Inode(dir_ / "d" / "B.DAT"), inode);
}

// A copy that fails midway (here: the file size limit, as a full disk)
// leaves no partial destination, keeps a file that was there as it was,
// and never loses the source. Runs in a child, where the limit is set.
TEST_F(CopyFileTest, AFailedWriteLeavesNoPartialDestinationAndKeepsTheSource) {
  const std::string bytes = Pattern(100000);
  for (bool move : {false, true}) {
    for (bool existing : {false, true}) {
      for (bool kernel : {true, false}) {
        dos::UseKernelCopy(kernel);
        SCOPED_TRACE(std::string(move ? "move" : "copy") + (existing ? ", existing" : "") +
                     (kernel ? ", by the kernel" : ", through the buffer"));
        WriteAll(dir_ / "c" / "src.dat", bytes);
        fs::remove(dir_ / "d" / "dst.dat");
        if (existing) WriteAll(dir_ / "d" / "dst.dat", "old contents");
        EXPECT_EXIT(CopyUnderSizeLimit(bytes, move), ::testing::ExitedWithCode(0), "result [1-9]");
      }
    }
  }
}

// Only a regular file is copied: a FIFO (which would wait for a writer for
// ever), a device that never ends and a directory are refused at once, and
// nothing is created. Run in a child that an alarm ends if the copy hangs.
TEST_F(CopyFileTest, RefusesASourceThatIsNoRegularFileAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "c" / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir_ / "c" / "sub");
  for (const std::string source : {"C:\\PIPE", "/dev/zero", "C:\\SUB"}) {
    for (bool move : {false, true}) {
      SCOPED_TRACE(source + (move ? " (move)" : " (copy)"));
      EXPECT_EXIT(
          {
            ::alarm(10);
            const uint16_t result = Copy(source, "D:\\OUT.DAT", move);
            std::_Exit(result == 5 && fs::is_empty(dir_ / "d") ? 0 : 1);
          },
          ::testing::ExitedWithCode(0), "");
      EXPECT_TRUE(fs::exists(dir_ / "c" / "pipe"));
      EXPECT_TRUE(fs::is_directory(dir_ / "c" / "sub"));
    }
  }
}

TEST_F(CopyFileTest, ReadOnlySourceIsCopiedAndAReplacedDestinationKeepsItsPermissions) {
  WriteAll(dir_ / "c" / "src.dat", "new bytes");
  ::chmod((dir_ / "c" / "src.dat").c_str(), 0444);
  WriteAll(dir_ / "d" / "dst.dat", "old");
  ::chmod((dir_ / "d" / "dst.dat").c_str(), 0640);
  EXPECT_EQ(Copy("C:\\SRC.DAT", "D:\\DST.DAT", false), 0);
  EXPECT_EQ(ReadAll(dir_ / "d" / "dst.dat"), "new bytes");
  EXPECT_EQ(fs::status(dir_ / "d" / "dst.dat").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Through a symbolic link the file it names gets the copy.
  fs::create_directory(dir_ / "d" / "real");
  WriteAll(dir_ / "d" / "real" / "target.dat", "old");
  fs::create_symlink(dir_ / "d" / "real" / "target.dat", dir_ / "d" / "link.dat");
  EXPECT_EQ(Copy("C:\\SRC.DAT", "D:\\LINK.DAT", false), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "d" / "link.dat"));
  EXPECT_EQ(ReadAll(dir_ / "d" / "real" / "target.dat"), "new bytes");
  // A read-only destination is not replaced.
  ::chmod((dir_ / "d" / "dst.dat").c_str(), 0444);
  WriteAll(dir_ / "c" / "other.dat", "other");
  EXPECT_EQ(Copy("C:\\OTHER.DAT", "D:\\DST.DAT", false), 5);
  EXPECT_EQ(ReadAll(dir_ / "d" / "dst.dat"), "new bytes");
  ::chmod((dir_ / "c" / "src.dat").c_str(), 0644);
  ::chmod((dir_ / "d" / "dst.dat").c_str(), 0644);
  // No file of the copies' own is left beside the destinations.
  EXPECT_EQ(Listing(dir_ / "d").size(), 4u);
}

}  // namespace
}  // namespace bwq::shell
