// The entries "Tarvex Ratios" and "Pack Users" with a users layout, headless.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/console.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/paths.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/kit.h"
#include "shell/shell_state.h"
#include "shell/views/formats/layout_settings.h"
#include "shell/views/long_pass.h"
#include "tests/platform/other_node_lock.h"
#include "tests/shell/entry_rows.h"
#include "tests/shell/views_fixture.h"
#include "tests/support/fake_dos_clock.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq::shell::views {
namespace {

using namespace bwq::testing;

class DataEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.MakeDirs("work");
    dir.WriteFile("work/USERS.BBS", UsersFile(FiveUsers()));
    dos::SetDriveTable("C=" + dir.Path());
    saved_config = Config;
    Config.SetWorkPath("c:\\work");
    Config.SetMenuPath("c:\\");
    host.UseClock(&clock);
    SetLayout(UsersLayout());
    crt::Reset();
    InitWindows();
    // The full-screen window of entries 7 to 10.
    ASSERT_TRUE(OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 0, 0, 0));
  }
  void TearDown() override {
    ClearLayouts();
    host.UseClock(nullptr);
    Config = saved_config;
  }
  std::string Screen25() {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += RowText(r) + "\n";
    return all;
  }
  bool Shows(const std::string& text) { return Screen25().find(text) != std::string::npos; }

  DosTestDir dir;
  HeadlessHost host;
  dos::FakeDosClock clock{dos::Date{1991, 3, 5, 2}, dos::Time{9, 5, 7, 0}};
  ConfigRecord saved_config;
};

TEST_F(DataEntriesTest, TarvexRatiosListsTheUsersOverTheRatioFromTheWorkDirectory) {
  dir.Cd("");  // the shell's own directory, not the work directory
  host.device.Type("x\r");
  EXPECT_THROW(RunEntry(ViewRow("Tarvex Ratios")), OutOfKeys);
  const std::string shown = Screen25();
  EXPECT_NE(shown.find("Type two whole numbers, as 1:5"), std::string::npos) << shown;

  host.device.Type("1:2\r");
  EXPECT_THROW(RunEntry(ViewRow("Tarvex Ratios")), OutOfKeys);
  EXPECT_TRUE(Shows("[ Ratio 1:2 ]")) << Screen25();
  // Cy Carver (0 up, 7 down) and Eve Ember (2 up, 30 down); Bob is deleted.
  EXPECT_TRUE(Shows("3      Cy Carver                       0          7")) << Screen25();
  EXPECT_TRUE(Shows("5      Eve Ember                       2          30")) << Screen25();
  EXPECT_FALSE(Shows("Bob Baker"));
  EXPECT_TRUE(Shows("2 of 4 users over 1:2")) << Screen25();

  // A run that the keys ended left its windows open; start afresh.
  InitWindows();
  ASSERT_TRUE(OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 0, 0, 0));
  host.device.Type("1:2\r\x1b");
  RunEntry(ViewRow("Tarvex Ratios"));
  EXPECT_EQ(OpenWindowCount(), 1);
  EXPECT_EQ(host.device.Pending(), 0u);
}

// A wrong ratio is said and asked again at once: the next answer is taken
// whole, its first key not spent on the message.
TEST_F(DataEntriesTest, AWrongRatioIsAskedAgainWithNoKeyLost) {
  host.device.Type("x\r1:2\r");
  EXPECT_THROW(RunEntry(ViewRow("Tarvex Ratios")), OutOfKeys);
  EXPECT_TRUE(Shows("[ Ratio 1:2 ]")) << Screen25();
  EXPECT_TRUE(Shows("2 of 4 users over 1:2")) << Screen25();
}

// Esc at the ratio and at the pack question leaves the entry at once:
// no pass is run, nothing packed, the users file as it was.
TEST_F(DataEntriesTest, EscLeavesTheRatioAndThePackQuestions) {
  host.device.Type("1:2\x1b");
  RunEntry(ViewRow("Tarvex Ratios"));
  EXPECT_EQ(host.device.Pending(), 0u);
  EXPECT_FALSE(Shows("[ Ratio 1:2 ]"));
  EXPECT_EQ(OpenWindowCount(), 1);

  dir.Cd("work");
  host.device.Type("y\x1b");
  RunEntry(ViewRow("Pack Users"));
  EXPECT_EQ(host.device.Pending(), 0u);
  EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), UsersFile(FiveUsers()));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("work/USERS.BAK")));
}

TEST_F(DataEntriesTest, PackUsersAsksThenPacksKeepingTheBackup) {
  dir.Cd("work");
  host.device.Type("n\r");
  RunEntry(ViewRow("Pack Users"));
  EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), UsersFile(FiveUsers()));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("work/USERS.BAK")));

  host.device.Type("y\r");
  EXPECT_THROW(RunEntry(ViewRow("Pack Users")), OutOfKeys);
  EXPECT_TRUE(Shows("USERS.BBS holds 5 records, 1 of them marked deleted.")) << Screen25();
  EXPECT_TRUE(Shows("Packed: 4 records kept, 1 removed.")) << Screen25();
  EXPECT_TRUE(Shows("The old file is kept as USERS.BAK.")) << Screen25();
  EXPECT_EQ(dir.ReadFile("work/USERS.BAK"), UsersFile(FiveUsers()));

  // Nothing left to pack.
  host.device.Type(" ");
  RunEntry(ViewRow("Pack Users"));
  EXPECT_EQ(host.device.Pending(), 0u);
}

TEST_F(DataEntriesTest, PackUsersRefusesWhileARecordIsInUse) {
  dir.Cd("work");
  OtherNodeLock other(dir.Path("work/USERS.BBS"), 16, 48);
  ASSERT_TRUE(other.Held());
  host.device.Type("y\r");
  EXPECT_THROW(RunEntry(ViewRow("Pack Users")), OutOfKeys);
  EXPECT_TRUE(Shows("A record is in use by another node: nothing was packed.")) << Screen25();
  EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), UsersFile(FiveUsers()));
}

// Time that runs on a millisecond at every look at the clock, as it does
// while a pass reads a large file.
class RunningTime : public TimeSource {
 public:
  explicit RunningTime(VirtualTime& time) : time_(time) {}
  int64_t NowMs() override { return time_.now_ms += 1; }

 private:
  VirtualTime& time_;
};

TEST_F(DataEntriesTest, ALongPassLooksForEscAndShowsHowFarItGotAfterASecond) {
  RunningTime running(host.time);
  host.UseTime(running);
  // Shown from one second on, at every look; the keys are left alone.
  std::vector<std::pair<int64_t, long>> shown;
  LongPass shows([&](long done, long) { shown.emplace_back(host.time.now_ms, done); });
  int64_t started = host.time.now_ms;
  long done = 0;
  while (host.time.now_ms - started < 1500 && shows.Going(done, 1000000)) ++done;
  EXPECT_FALSE(shows.Cancelled());
  ASSERT_GE(shown.size(), 5u);
  EXPECT_GE(shown.front().first - started, LongPass::kShowAfterMs);
  EXPECT_LT(shown.front().first - started, LongPass::kShowAfterMs + 100);
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_LE(shown[i].first - shown[i - 1].first, 100);
    EXPECT_GT(shown[i].second, shown[i - 1].second);
  }
  // Esc, among other keys, is seen within a tenth of a second; a pass
  // shorter than a look leaves the keys alone.
  LongPass short_one;
  host.device.Type("a\x1b");
  EXPECT_TRUE(short_one.Going(0, 10));
  EXPECT_EQ(host.device.Pending(), 2u);
  LongPass stopped;
  started = host.time.now_ms;
  while (stopped.Going(done, 1000000) && host.time.now_ms - started < 1000) ++done;
  EXPECT_TRUE(stopped.Cancelled());
  EXPECT_LE(host.time.now_ms - started, 100);
  EXPECT_FALSE(stopped.Going(done, 1000000));
  host.UseTime(host.time);
}

// Esc stops the ratio pass, locate and the count before packing on a users
// file of two million (sparse) records, each within its first tenth of a
// second.
TEST_F(DataEntriesTest, EscStopsEveryLongPassOverALargeFile) {
  const long records = 2000000;
  std::filesystem::resize_file(dir.Path("work/USERS.BBS"), 16 + records * 48);
  RunningTime running(host.time);
  host.UseTime(running);

  host.device.Type("1:2\r\x1b");
  EXPECT_THROW(RunEntry(ViewRow("Tarvex Ratios")), OutOfKeys);
  EXPECT_TRUE(Shows("; stopped by Esc at ")) << Screen25();
  EXPECT_TRUE(Shows(" of 2000000")) << Screen25();

  InitWindows();
  ASSERT_TRUE(OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 0, 0, 0));
  dir.Cd("work");
  host.device.Type("\x1b");
  EXPECT_THROW(RunEntry(ViewRow("Pack Users")), OutOfKeys);
  EXPECT_TRUE(Shows("Counting stopped by Esc: nothing was packed.")) << Screen25();

  crt::ClrScr();
  host.device.TypeExtended(key::kF5);
  host.device.Type("nobody\r\x1b");
  EXPECT_THROW(RunEntry(ViewRow("View/Chg Users")), OutOfKeys);
  EXPECT_TRUE(Shows("Locate stopped by Esc.")) << Screen25();
  host.UseTime(host.time);
}

// A FIFO in the users file's place is refused at once by every entry that
// opens it: an open that waited for its writer would hang the shell.
TEST_F(DataEntriesTest, AFifoInTheUsersFilesPlaceIsRefusedNotWaitedOn) {
  std::filesystem::remove(dir.Path("work/USERS.BBS"));
  ASSERT_EQ(mkfifo(dir.Path("work/USERS.BBS").c_str(), 0644), 0);
  const std::string refused = "USERS.BBS is not a plain file: not opened.";
  // The ratio pass says it in its narrow watch window, wrapped, nothing cut;
  // no key typed keeps the window shown.
  EXPECT_THROW(RunEntry(ViewRow("Tarvex Ratios")), OutOfKeys);
  EXPECT_EQ(Cells(16, 6, 33), "USERS.BBS is not a plain file:   ");
  EXPECT_EQ(Cells(17, 6, 33), "not opened.                      ");
  EXPECT_EQ(Cells(19, 6, 33), "<<< Press Any Key To Continue >>>");
  InitWindows();
  ASSERT_TRUE(OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 0, 0, 0));
  dir.Cd("work");
  for (const char* entry : {"Pack Users", "View/Chg Users"}) {
    host.device.Type(" ");
    RunEntry(ViewRow(entry));
    EXPECT_TRUE(Shows(refused)) << Screen25();
    crt::ClrScr();
  }
  EXPECT_EQ(host.device.Pending(), 0u);
}

// A header that the file does not reach is said; nothing is shown as its
// records, and nothing can be added after it.
TEST_F(DataEntriesTest, AHeaderPastTheEndOfTheFileIsSaidPlainly) {
  layout::Layout users = UsersLayout();
  users.header = layout::kMaxHeader;
  SetLayout(users);
  dir.Cd("work");
  host.device.Type(" ");
  RunEntry(ViewRow("View/Chg Users"));
  EXPECT_TRUE(Shows("USERS.BBS is shorter than its layout's header.")) << Screen25();
  EXPECT_EQ(dir.ReadFile("work/USERS.BBS"), UsersFile(FiveUsers()));
}

}  // namespace
}  // namespace bwq::shell::views
