// Packing the users file: what is kept, the backup, and the original left
// whole by a failure at any step.
#include "shell/views/pack.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/dos/dos_error.h"
#include "tests/platform/other_node_lock.h"
#include "tests/shell/views_fixture.h"
#include "tests/support/headless_host.h"

namespace bwq::shell::views {
namespace {

using namespace bwq::testing;

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.MakeDirs("work");
    dir.WriteFile("work/USERS.BBS", original);
    dir.Cd("work");
  }
  // The names in the work directory.
  std::vector<std::string> Names(const std::string& sub = "work") {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path(sub))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  DosTestDir dir;
  HeadlessHost host;
  layout::Layout layout = UsersLayout();
  const std::string original = UsersFile(FiveUsers());
};

TEST_F(PackTest, KeepsTheOthersInOrderAndTheOldFileAsBackup) {
  dir.WriteFile("work/USERS.BAK", "an older backup");
  RecordStore store(layout);
  ASSERT_EQ(store.Open(true), 0);
  int err = -1;
  EXPECT_EQ(CountDeleted(store, err), 1);
  EXPECT_EQ(err, 0);
  PackResult r = PackFile(store);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.kept, 4);
  EXPECT_EQ(r.removed, 1);
  EXPECT_EQ(r.backup_name, "USERS.BAK");
  std::vector<User> kept = FiveUsers();
  kept.erase(kept.begin() + 1);
  EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), UsersFile(kept));  // header kept too
  EXPECT_EQ(dir.ReadFile("work/USERS.BAK"), original);
  EXPECT_EQ(Names(), (std::vector<std::string>{"USERS.BAK", "USERS.BBS"}));
}

TEST_F(PackTest, ALowerCaseNameGetsALowerCaseBackup) {
  std::filesystem::rename(dir.Path("work/USERS.BBS"), dir.Path("work/users.bbs"));
  RecordStore store(layout);
  ASSERT_EQ(store.Open(true), 0);
  EXPECT_EQ(PackFile(store).error, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"users.bak", "users.bbs"}));
}

TEST_F(PackTest, ARecordInUseRefusesThePack) {
  RecordStore store(layout);
  ASSERT_EQ(store.Open(true), 0);
  OtherNodeLock other(dir.Path("work/USERS.BBS"), store.OffsetOf(4), 48, false);
  ASSERT_TRUE(other.Held());
  PackResult r = PackFile(store);
  EXPECT_EQ(r.error, dos::kLockViolation);
  EXPECT_EQ(r.step, PackStep::kLock);
  EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), original);
  EXPECT_EQ(Names(), std::vector<std::string>{"USERS.BBS"});
}

// The new file is the pack's own, whether unnamed until the end or created
// under a name: a symbolic link where its name would be is never followed,
// and the file it names is untouched.
TEST_F(PackTest, ALinkWhereTheNewFileGoesIsNeverFollowed) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed new file" : "named new file");
    dir.WriteFile("outside", "not the board's");
    dir.WriteFile("work/USERS.BBS", original);
    std::filesystem::remove(dir.Path("work/USERS.BAK"));
    std::filesystem::remove(dir.Path("work/USERS.$$$"));
    std::filesystem::create_symlink(dir.Path("outside"), dir.Path("work/USERS.$$$"));
    RecordStore store(layout);
    ASSERT_EQ(store.Open(true), 0);
    PackResult r = PackFile(store, {}, {.unnamed_files = unnamed});
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(dir.ReadFile("outside"), "not the board's");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Path("work/USERS.BBS")));
    std::vector<User> kept = FiveUsers();
    kept.erase(kept.begin() + 1);
    EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), UsersFile(kept));
    EXPECT_EQ(dir.ReadFile("work/USERS.BAK"), original);
    EXPECT_EQ(Names(), (std::vector<std::string>{"USERS.$$$", "USERS.BAK", "USERS.BBS"}));
  }
}

// A file system that gives no hard links: the backup is a copy, the old
// backup is kept until the new one takes its name, and the pack succeeds.
TEST_F(PackTest, WithoutHardLinksTheBackupIsACopy) {
  dir.WriteFile("work/USERS.BAK", "an older backup");
  auto no_links = [](int, const char*, const char*) {
    errno = EPERM;
    return -1;
  };
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed new file" : "named new file");
    dir.WriteFile("work/USERS.BBS", original);
    RecordStore store(layout);
    ASSERT_EQ(store.Open(true), 0);
    PackResult r = PackFile(store, {}, {.unnamed_files = unnamed, .link = no_links});
    EXPECT_EQ(r.error, 0) << std::string(StepText(r.step));
    EXPECT_EQ(dir.ReadFile("work/USERS.BAK"), original);
    EXPECT_EQ(Names(), (std::vector<std::string>{"USERS.BAK", "USERS.BBS"}));
  }
  // A failure while the copy is made keeps the old backup and the original.
  dir.WriteFile("work/USERS.BAK", "an older backup");
  dir.WriteFile("work/USERS.BBS", original);
  RecordStore store(layout);
  ASSERT_EQ(store.Open(true), 0);
  auto broken = [](int, const char*, const char*) {
    errno = EIO;
    return -1;
  };
  PackResult r = PackFile(store, {}, {.unnamed_files = false, .link = broken});
  EXPECT_EQ(r.error, dos::kDiskReadError);
  EXPECT_EQ(r.step, PackStep::kBackup);
  EXPECT_EQ(dir.ReadFile("work/USERS.BAK"), "an older backup");
  EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), original);
  EXPECT_EQ(Names(), (std::vector<std::string>{"USERS.BAK", "USERS.BBS"}));
}

// The directory turned read-only in the middle of the pack: nothing of the
// pack's is left in it, and the original is whole. (Root writes there all
// the same, and packs.)
TEST_F(PackTest, ADirectoryTurnedReadOnlyMidwayKeepsNoStrayFile) {
  for (PackStep at : {PackStep::kWrite, PackStep::kBackup, PackStep::kReplace}) {
    SCOPED_TRACE(std::string(StepText(at)));
    std::filesystem::remove(dir.Path("work/USERS.BAK"));
    dir.WriteFile("work/USERS.BBS", original);
    RecordStore store(layout);
    ASSERT_EQ(store.Open(true), 0);
    PackResult r = PackFile(store, [&](PackStep step) {
      if (step == at) chmod(dir.Path("work").c_str(), 0555);
      return 0;
    });
    chmod(dir.Path("work").c_str(), 0755);
    std::vector<std::string> names = Names();
    if (r.error == 0) {
      EXPECT_EQ(names, (std::vector<std::string>{"USERS.BAK", "USERS.BBS"}));
    } else {
      EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), original);
      names.erase(std::remove(names.begin(), names.end(), "USERS.BAK"), names.end());
      EXPECT_EQ(names, std::vector<std::string>{"USERS.BBS"});
    }
  }
}

// A failure at each step leaves the original whole and no new file behind.
TEST_F(PackTest, AFaultAtAnyStepLeavesTheOriginalWhole) {
  for (PackStep fail_at : {PackStep::kLock, PackStep::kCreate, PackStep::kWrite, PackStep::kSync,
                           PackStep::kBackup, PackStep::kReplace}) {
    SCOPED_TRACE(std::string(StepText(fail_at)));
    std::filesystem::remove(dir.Path("work/USERS.BAK"));
    RecordStore store(layout);
    ASSERT_EQ(store.Open(true), 0);
    PackResult r =
        PackFile(store, [&](PackStep step) { return step == fail_at ? dos::kDiskWriteError : 0; });
    EXPECT_EQ(r.error, dos::kDiskWriteError);
    EXPECT_EQ(r.step, fail_at);
    EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), original);
    std::vector<std::string> names = Names();
    names.erase(std::remove(names.begin(), names.end(), "USERS.BAK"), names.end());
    EXPECT_EQ(names, std::vector<std::string>{"USERS.BBS"});
  }
}

// The directory moved away (and another put in its place) while the pack
// runs: the pack stops, and the original in the moved directory is whole.
TEST_F(PackTest, AVanishedDirectoryStopsThePack) {
  for (PackStep vanish_at : {PackStep::kWrite, PackStep::kBackup, PackStep::kReplace}) {
    SCOPED_TRACE(std::string(StepText(vanish_at)));
    std::filesystem::remove_all(dir.Path("moved"));
    std::filesystem::remove_all(dir.Path("work"));
    dir.MakeDirs("work");
    dir.WriteFile("work/USERS.BBS", original);
    dir.Cd("work");
    RecordStore store(layout);
    ASSERT_EQ(store.Open(true), 0);
    PackResult r = PackFile(store, [&](PackStep step) {
      if (step == vanish_at) {
        std::filesystem::rename(dir.Path("work"), dir.Path("moved"));
        std::filesystem::create_directory(dir.Path("work"));
      }
      return 0;
    });
    EXPECT_EQ(r.error, dos::kPathNotFound);
    EXPECT_EQ(dir.ReadFile("moved/USERS.BBS"), original);
    EXPECT_EQ(Names("work"), std::vector<std::string>{});
    std::vector<std::string> names = Names("moved");
    names.erase(std::remove(names.begin(), names.end(), "USERS.BAK"), names.end());
    EXPECT_EQ(names, std::vector<std::string>{"USERS.BBS"});
  }
}

// A file-size limit below the new file's size: the write fails as a full
// disk (not by the signal that would end the program), in a child process
// so the limit stays there.
TEST_F(PackTest, AFullDiskWhileWritingLeavesTheOriginalWhole) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct rlimit limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordStore store(layout);
    if (store.Open(true) != 0) _exit(99);
    PackResult r = PackFile(store);
    _exit(r.step == PackStep::kWrite ? r.error : 98);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), dos::kDiskFull);
  EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), original);
  EXPECT_EQ(Names(), std::vector<std::string>{"USERS.BBS"});
}

}  // namespace
}  // namespace bwq::shell::views
