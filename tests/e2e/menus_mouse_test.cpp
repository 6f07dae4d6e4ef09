// The mouse in the shell's menus on a real terminal: the emulator reports
// clicks and the wheel in the form the shell asked for, the menus answer as
// to their keys, and reporting is off while a program runs, while an answer
// is typed and after every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <string_view>
#include <utility>

#include "tests/e2e/fault_fixture.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {
namespace {

using rig::PtyTerminal;
using MouseMode = PtyTerminal::MouseMode;

// Whether the pull-down's item is drawn highlighted (black on light grey).
bool Highlighted(const PtyTerminal& term, std::string_view item) {
  auto [row, col] = term.Find(item);
  return row > 0 && term.At(row, col).bg == 7 && term.At(row, col).fg == 0;
}

class MenusMouseTest : public FaultTest {
 protected:
  void StartShell(PtyTerminal& term) {
    WaitForMainScreen(term);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(term.WaitUntil([&] { return term.Mouse() == MouseMode::kClick; }))
        << "the shell asks for no mouse reporting";
  }
  // Clicks the text where it stands.
  static void ClickOn(PtyTerminal& term, std::string_view text) {
    auto [row, col] = term.Find(text);
    ASSERT_GT(row, 0) << text << " is not on the screen\n" << term.Dump();
    term.Click(row, col);
  }
  static bool YourPrgsOpen(const PtyTerminal& term) {
    return term.HasText("< Your Prgs >") && term.HasText("O-item");
  }
};

TEST_F(MenusMouseTest, ClicksAndTheWheelWorkTheMenus) {
  WriteDataFiles();
  Script('c', "echo ran > \"$0.ran\"\nread line");
  PtyTerminal term(Program("bwquen35"));
  StartShell(term);
  if (HasFatalFailure()) return;

  // A click on "Run Your Prgs" (row 2, column 38) opens its pull-down; the
  // report comes in xterm's SGR form.
  EXPECT_EQ(term.Click(2, 38).substr(0, 10), "\x1b[<0;38;2M");
  ASSERT_TRUE(term.WaitUntil([&] { return YourPrgsOpen(term); })) << term.Dump();
  ASSERT_TRUE(Highlighted(term, "A-item")) << term.Dump();

  // The wheel moves the highlight as Down and Up do.
  auto [row, col] = term.Find("A-item");
  term.Wheel(row, col, false);
  term.Wheel(row, col, false);
  term.Wheel(row, col, true);
  ASSERT_TRUE(term.WaitUntil([&] { return Highlighted(term, "B-item"); })) << term.Dump();

  // A click on an item runs it as Enter would, with mouse reporting off
  // while the program has the terminal, and on again after.
  ClickOn(term, "C-item");
  ASSERT_TRUE(term.WaitUntil([&] { return fs::exists(dir_ / "PROG" / "c.ran"); })) << term.Dump();
  ASSERT_TRUE(term.WaitUntil([&] { return !term.AltScreen(); })) << term.Dump();
  EXPECT_FALSE(term.MouseReporting());
  term.Send("\r");
  ASSERT_TRUE(term.WaitUntil([&] {
    return term.AltScreen() && YourPrgsOpen(term) && Highlighted(term, "C-item") &&
           term.Mouse() == MouseMode::kClick;
  })) << term.Dump();

  // A click outside the pull-down closes it as Esc does; a click on the
  // bar's "DOS Utils" then opens that pull-down.
  term.Click(24, 2);
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("< Your Prgs >"); })) << term.Dump();
  term.Click(2, 70);
  ASSERT_TRUE(term.WaitForText("Make A Directory")) << term.Dump();

  // While an answer is typed the terminal keeps its own selecting and
  // pasting: no mouse reporting until the menu is back.
  ClickOn(term, "Make A Directory");
  ASSERT_TRUE(term.WaitForText("Enter Path and Name of Directory")) << term.Dump();
  ASSERT_TRUE(term.WaitForText("...> ")) << term.Dump();
  EXPECT_TRUE(term.WaitUntil([&] { return !term.MouseReporting(); })) << term.Dump();
  term.Send("NEWDIR\r");
  ASSERT_TRUE(term.WaitForText("Press <Return> to Return to Menu")) << term.Dump();
  EXPECT_FALSE(term.MouseReporting());
  term.Send("\r");
  ASSERT_TRUE(term.WaitUntil([&] {
    return Highlighted(term, "Make A Directory") && term.Mouse() == MouseMode::kClick;
  })) << term.Dump();

  // A click on another bar item while a pull-down is open goes there at once.
  term.Click(2, 38);
  ASSERT_TRUE(term.WaitUntil([&] { return YourPrgsOpen(term); })) << term.Dump();

  // Esc twice: the pull-down closes, the shell ends, mouse reporting is off.
  term.SendKey(rig::Key::kEsc);
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("< Your Prgs >"); })) << term.Dump();
  term.SendKey(rig::Key::kEsc);
  rig::ExitStatus status = term.WaitExit(30000);
  ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(term.TerminalProblems(), "");
}

// The editors have no menus: the terminal keeps its own use of the mouse.
TEST_F(MenusMouseTest, TheEditorsNeverAskForTheMouse) {
  WriteDataFiles();
  PtyTerminal term(Program("quenmenu"));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitForText("Command ==> ")) << term.Dump();
  term.Send("\x0c");  // a repaint: the editor has read a key by then
  term.Send("Q");
  rig::ExitStatus status = term.WaitExit();
  EXPECT_TRUE(status.ended) << term.Dump();
  EXPECT_EQ(term.Mouse(), MouseMode::kNone);
  EXPECT_EQ(term.TerminalProblems(), "");
}

class MouseSignalTest : public MenusMouseTest, public ::testing::WithParamInterface<int> {};

TEST_P(MouseSignalTest, ReportingIsOffAfterTheShellIsEndedBySignal) {
  WriteDataFiles();
  PtyTerminal term(Program("bwquen35"));
  StartShell(term);
  if (HasFatalFailure()) return;
  term.Click(2, 38);
  ASSERT_TRUE(term.WaitUntil([&] { return YourPrgsOpen(term); })) << term.Dump();
  term.Signal(GetParam());
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.ended) << term.Dump();
  EXPECT_EQ(status.signal, GetParam()) << status.Describe();
  EXPECT_EQ(term.TerminalProblems(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, MouseSignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& param_info) {
                           return param_info.param == SIGTERM ? "TERM" : "HUP";
                         });

// NO_MOUSE in the environment or "mouse = off" in the settings file: the
// terminal never reports the mouse, and the keys work as ever.
class MouseOptOutTest : public MenusMouseTest,
                        public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(MouseOptOutTest, NoReportingAtAll) {
  WriteDataFiles();
  if (GetParam().second) {
    env_.emplace_back("NO_MOUSE", "1");
  } else {
    WriteAll(dir_ / "BWQuen.ini", "[Terminal]\nmouse = off\n");
  }
  PtyTerminal term(Program("bwquen35"));
  WaitForMainScreen(term);
  if (HasFatalFailure()) return;
  OpenYourPrgs(term);
  EXPECT_EQ(term.Mouse(), MouseMode::kNone);
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
  EXPECT_EQ(term.TerminalProblems(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, MouseOptOutTest,
                         ::testing::Values(std::pair{"Variable", true},
                                           std::pair{"SettingsFile", false}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.first);
                         });

}  // namespace
}  // namespace bwq::testing
