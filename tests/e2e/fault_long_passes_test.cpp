// The users file on a real terminal where it is no plain file, and where it
// is so large that a pass over it takes seconds: "Tarvex Ratios" refuses a
// FIFO at once, and Esc stops its pass, which shows how far it got.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "common/records.h"
#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {
namespace {

class LongPassE2eTest : public ShellBoardTest {
 protected:
  LongPassE2eTest() : ShellBoardTest('C', "bw") {}
  void SetUp() override {
    ShellBoardTest::SetUp();
    WriteDriveCBoard(
        "[users]\nfile = USERS.BBS\nrecord = 64\nkey = Name\nuploads = Up\n"
        "downloads = Down\nfield = Name, string, 0, 31\nfield = Up, uint16, 31\n"
        "field = Down, uint16, 33\n");
  }
  fs::path Users() const { return dir_ / "work" / "USERS.BBS"; }

  // "BW Views", "Tarvex Ratios", to its question.
  void StartRatios(rig::PtyTerminal& term) {
    ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(term));
    term.SendKey(rig::Key::kEnter);
    ASSERT_TRUE(term.WaitForText("Menu of the Brinwold Data Files You can View/Change"))
        << term.Dump();
    term.Send("t");
  }
};

TEST_F(LongPassE2eTest, AFifoInTheUsersFilesPlaceIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(Users().c_str(), 0644), 0);
  rig::PtyTerminal term(Program());
  ASSERT_NO_FATAL_FAILURE(StartRatios(term));
  ASSERT_TRUE(term.WaitForText("USERS.BBS is not a plain file")) << term.Dump();
  term.Send(" ");
  ASSERT_TRUE(term.WaitForText("Menu of the Brinwold Data Files You can View/Change"))
      << term.Dump();
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("Watch Window"); })) << term.Dump();
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
}

TEST_F(LongPassE2eTest, EscStopsTheRatioPassOverAGigabyteFile) {
  WriteAll(Users(), "");
  fs::resize_file(Users(), 1ull << 30);  // 16777216 records, all holes
  rig::PtyTerminal term(Program());
  ASSERT_NO_FATAL_FAILURE(StartRatios(term));
  ASSERT_TRUE(term.WaitForText("16777216 users in USERS.BBS")) << term.Dump();
  term.Send("1:1\r");
  // How far it got, once it has run a second.
  ASSERT_TRUE(term.WaitForText(" of 16777216")) << term.Dump();
  ASSERT_TRUE(term.WaitForText("Esc stops")) << term.Dump();
  term.SendKey(rig::Key::kEsc);
  ASSERT_TRUE(term.WaitForText("stopped by Esc at ", 2000)) << term.Dump();
  term.SendKey(rig::Key::kEsc);
  ASSERT_TRUE(term.WaitForText("Menu of the Brinwold Data Files You can View/Change"))
      << term.Dump();
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
}

}  // namespace
}  // namespace bwq::testing
