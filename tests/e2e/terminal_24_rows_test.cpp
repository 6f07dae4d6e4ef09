// The programs on a terminal of 80x24, one row short of the screen: every
// screen shows the 24 rows that hold its top window, the cursor and the
// line being typed (rows 1-24, or 2-25 while they reach the last row); a
// resize to 80x25, to a larger size and back at any moment gives the right
// picture, the area beyond the screen blank in the terminal's own colours.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"

namespace bwq {
namespace {

using rig::Key;
using rig::PtyTerminal;

class Terminal24RowsTest : public testing::ShellBoardTest {
 protected:
  void SetUp() override {
    ShellBoardTest::SetUp();
    if (HasFatalFailure()) return;
    WriteDriveBBoard();
  }

  rig::ProgramOptions Small(std::string_view name = "bwquen35") const {
    rig::ProgramOptions o = Program(name);
    o.rows = 24;
    return o;
  }

  // The main screen on 24 rows: its rows 1-24, the bar window's title on
  // top, the prompt on row 23, the frame's bottom line last.
  static void WaitForMainScreen(PtyTerminal& t) {
    ASSERT_TRUE(t.Started()) << t.Error();
    ASSERT_TRUE(t.WaitUntil([&] {
      return t.HasText(" Menu Time:") && t.HasText("Choose a Menu with < > and Enter") &&
             t.At(24, 1).utf8 == "╚";
    })) << t.Dump();
    EXPECT_NE(t.Row(1).find(" Marowind Softwares *** Brinwold Assistant Sysop "), std::string::npos)
        << t.Dump();
  }

  // The cursor is shown on the terminal right behind text, on its row.
  static bool CursorBehind(const PtyTerminal& t, std::string_view text) {
    if (!t.CursorVisible()) return false;
    const int col = t.CursorCol() - static_cast<int>(text.size());
    return col >= 1 && t.Text(t.CursorRow(), col, static_cast<int>(text.size())) == text;
  }
};

// The main screen shows its rows 1-24 (the help line of row 25 is the one
// hidden); each pull-down with its title, hint and prompt; the farewell.
TEST_F(Terminal24RowsTest, MainScreenEveryPullDownAndTheFarewell) {
  PtyTerminal t(Small());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(t));
  EXPECT_FALSE(t.CursorVisible());
  struct PullDown {
    const char* title;
    const char* prompt;
  };
  const PullDown menus[] = {
      {"< Brinwold Views >", "Menu of the Brinwold Data Files You can View/Change"},
      {"< Brinwold >", "Menu of Brinwold Prgs You Can Run from Menu"},
      {"< Your Prgs >", "Menu of the Programs you want to Run From BWQuen"},
      {"< Brinwold Logs >", "Menu of Brinwold Logs You Can View/Print"},
      {"< Utilities Menu >", "Menu of Dos Utilities Built into BWQuen 3.50"},
  };
  t.SendKey(Key::kEnter);
  for (const PullDown& m : menus) {
    SCOPED_TRACE(m.title);
    ASSERT_TRUE(t.WaitUntil([&] {
      return t.HasText(m.title) && t.Row(23).find(m.prompt) != std::string::npos;
    })) << t.Dump();
    EXPECT_TRUE(t.HasText("Quit")) << t.Dump();  // the hint on its bottom line
    EXPECT_NE(t.Row(1).find("Marowind Softwares"), std::string::npos) << t.Dump();
    EXPECT_EQ(t.At(24, 1).utf8, "╚") << t.Dump();
    t.SendKey(Key::kRight);
  }
  t.SendKey(Key::kEsc);
  t.SendKey(Key::kEsc);
  ASSERT_TRUE(t.WaitForText(" The Brinwold Assistant Sysop Version 3.50 ")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("BWQUEN35 ** Brinwold Assistant Ver 3.50")) << t.Dump();
  rig::ExitStatus s = t.WaitExit(15000);
  EXPECT_TRUE(s.exited) << s.Describe();
  EXPECT_EQ(t.TerminalProblems(), "") << t.Dump();
}

// A dialog whose list fills its window: the press-Return line and the
// answer typed under it (with the cursor hidden, as this dialog has it)
// stay in view on the last row, the title on the first.
TEST_F(Terminal24RowsTest, ADialogAnsweredOnItsLowestLine) {
  for (int i = 0; i < 30; ++i) env_.emplace_back("BWQ_FILLER_" + std::to_string(i), "x");
  PtyTerminal t(Small());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(t));
  t.Send("d");
  ASSERT_TRUE(t.WaitForText("< Utilities Menu >")) << t.Dump();
  t.SendKey(Key::kEnd);
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText(" Press <Return> to Return to Menu")) << t.Dump();
  t.Send("typed");
  ASSERT_TRUE(t.WaitForTextAt(24, 2, "typed")) << t.Dump();
  EXPECT_EQ(t.Text(23, 2, 33), " Press <Return> to Return to Menu") << t.Dump();
  EXPECT_NE(t.Row(1).find(" Environment Settings "), std::string::npos) << t.Dump();
  t.Send("\r");
  ASSERT_TRUE(t.WaitForText("Menu of Dos Utilities Built into BWQuen 3.50")) << t.Dump();
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.WaitExit().ended);
}

// Setting the date and the time without the right to (the programs run
// without CAP_SYS_TIME): the host's refusal, said on the window's bottom
// frame line while the answer is waited for, is in view with the prompt
// near the top; gone with the note, the band is rows 1-24 again.
TEST_F(Terminal24RowsTest, TheClocksRefusalIsShownWhileItWaits) {
  struct Dialog {
    const char* label;
    int ups;  // from the last item
    const char* answers;
    const char* prompt;
  };
  const Dialog dialogs[] = {
      {"Set System Date", 2, "1991\r3\r5\r", "Set Date Again..>"},
      {"Set System Time", 1, "1\r2\r3\r", "Set Time Again..>"},
  };
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.label);
    PtyTerminal t(Small());
    ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(t));
    t.Send("d");
    ASSERT_TRUE(t.WaitForText("< Utilities Menu >")) << t.Dump();
    t.SendKey(Key::kEnd);
    for (int i = 0; i < d.ups; ++i) t.SendKey(Key::kUp);
    t.SendKey(Key::kEnter);
    ASSERT_TRUE(t.WaitForText("Enter ")) << t.Dump();
    t.Send(d.answers);
    ASSERT_TRUE(t.WaitUntil([&] {
      return t.HasText(d.prompt) &&
             t.Row(24).find(" The host kept its clock: setting it needs root or CAP_SYS_TIME ") !=
                 std::string::npos;
    })) << t.Dump();
    t.Send("q\r");
    ASSERT_TRUE(t.WaitUntil([&] {
      return t.HasText("Menu of Dos Utilities Built into BWQuen 3.50") &&
             !t.HasText("The host kept its clock") && t.At(24, 1).utf8 == "╚";
    })) << t.Dump();
    t.Signal(SIGTERM);
    EXPECT_TRUE(t.WaitExit().ended);
  }
}

// Both editors: the window with its frame titles, the command line and the
// answer being typed, the cursor behind it.
TEST_F(Terminal24RowsTest, BothEditorsWithAnAnswerBeingTyped) {
  struct Editor {
    const char* name;
    const char* title;
    const char* hint;
    const char* command;
    const char* prompt;
  };
  const Editor editors[] = {
      {"quenmenu", "[ Make Menu Item For BWQuen 3.5 ]", "[ F1: Help ]", "a", "Display Name: "},
      {"quencfg", "[ Config Data For BWQuen 3.5 ]", "[ F1- Help Screen ]", "n", "Sysops Name: "},
  };
  for (const Editor& e : editors) {
    SCOPED_TRACE(e.name);
    PtyTerminal t(Small(e.name));
    ASSERT_TRUE(t.Started()) << t.Error();
    ASSERT_TRUE(t.WaitUntil([&] { return CursorBehind(t, "Command ==> "); })) << t.Dump();
    EXPECT_TRUE(t.HasText(e.title)) << t.Dump();
    EXPECT_TRUE(t.HasText(e.hint)) << t.Dump();
    t.Send(e.command);
    t.Send("Half typed");
    ASSERT_TRUE(t.WaitUntil([&] { return CursorBehind(t, std::string(e.prompt) + "Half typed"); }))
        << t.Dump();
    t.Send("\r");
    t.Send("q");
    rig::ExitStatus s = t.WaitExit();
    EXPECT_TRUE(s.exited) << s.Describe() << t.Dump();
    EXPECT_EQ(t.TerminalProblems(), "") << t.Dump();
  }
}

// The log viewer fills the screen: on 24 rows it keeps its bottom line (the
// hint and the position) and its last text line. Resized to 80x25, 100x40
// and back, each size shows the right picture, the cells beyond the screen
// blank in the terminal's own colours.
TEST_F(Terminal24RowsTest, TheLogViewerThroughResizes) {
  std::string log;
  for (int i = 1; i <= 40; ++i) log += "caller " + std::to_string(i) + "\r\n";
  testing::WriteAll(dir_ / "WORK" / "callers.log", log);
  PtyTerminal t(Small());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(t));
  t.Send("b");
  ASSERT_TRUE(t.WaitForText("Menu of Brinwold Logs You Can View/Print")) << t.Dump();
  t.SendKey(Key::kEnter);
  auto rows_2_to_25 = [&] {
    return t.Rows() == 24 && t.Row(24).find(" 100% ") != std::string::npos &&
           t.Row(24).find(" [ Use Pause to View ] ") != std::string::npos &&
           t.Text(23, 2, 9) == "caller 40" && t.Text(1, 2, 9) == "caller 18";
  };
  ASSERT_TRUE(t.WaitUntil(rows_2_to_25)) << t.Dump();
  auto whole = [&] {
    return t.Row(1).find(" [ Hollasop Viewer ] ") != std::string::npos &&
           t.Row(25).find(" 100% ") != std::string::npos && t.Text(24, 2, 9) == "caller 40" &&
           t.Text(2, 2, 9) == "caller 18";
  };
  // Every cell beyond the 80x25 screen blank in the terminal's own colours.
  auto blank_around = [&] {
    for (int r = 1; r <= t.Rows(); ++r) {
      for (int c = r <= 25 ? 81 : 1; c <= t.Cols(); ++c) {
        const rig::Cell cell = t.At(r, c);
        if (cell.utf8 != " " || !cell.default_bg || cell.reverse) return false;
      }
    }
    return true;
  };
  t.Resize(25, 80);
  ASSERT_TRUE(t.WaitUntil(whole)) << t.Dump();
  t.Resize(40, 100);
  ASSERT_TRUE(t.WaitUntil([&] { return whole() && blank_around(); })) << t.Dump();
  t.Resize(24, 80);
  ASSERT_TRUE(t.WaitUntil(rows_2_to_25)) << t.Dump();
  t.Resize(40, 100);
  ASSERT_TRUE(t.WaitUntil([&] { return whole() && blank_around(); })) << t.Dump();
  t.Resize(24, 80);
  ASSERT_TRUE(t.WaitUntil(rows_2_to_25)) << t.Dump();
  // Keys act on what is shown: one line up.
  t.SendKey(Key::kUp);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text(23, 2, 9) == "caller 39"; })) << t.Dump();
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.WaitExit().ended);
}

// The record list and the form of "View/Chg Users": the window with its
// title and hint, the highlighted record, the answer typed in the form.
TEST_F(Terminal24RowsTest, TheRecordListAndTheForm) {
  WriteUsers({"Ann Archer", "Bob Baker", "Cy Carver"});
  PtyTerminal t(Small());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(t));
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText("< Brinwold Views >")) << t.Dump();
  t.Send("v");
  ASSERT_TRUE(t.WaitForText("3  Cy Carver")) << t.Dump();
  EXPECT_TRUE(t.HasText(" [ View / Change / Add Users ] ")) << t.Dump();
  EXPECT_TRUE(t.HasText("<F2> Add User")) << t.Dump();
  EXPECT_NE(t.Row(1).find("< MAROWIND SOFTWARE >"), std::string::npos) << t.Dump();
  t.SendKey(Key::kDown);
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText(" Record 2 of 3")) << t.Dump();
  t.Send("a");
  ASSERT_TRUE(t.WaitUntil([&] { return t.HasText("Command ==> Name (up to 30):"); })) << t.Dump();
  t.Send("Bo B");
  ASSERT_TRUE(t.WaitUntil([&] { return CursorBehind(t, "Bo B"); })) << t.Dump();
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.WaitExit().ended);
}

// Full screen windows whose bottom line is plain frame keep their titled
// top line: the notice of a missing section and the raw view it offers,
// Pack Users, the printing of a log.
TEST_F(Terminal24RowsTest, FullScreenWindowsWithAPlainBottomLineKeepTheirTitle) {
  testing::WriteAll(dir_ / "WORK" / "DATA.BBS", std::string(64, 'D'));
  testing::WriteAll(Home() / "BWQuen.ini",
                    "[printer]\nfile = " + (dir_ / "PRINTED.TXT").string() + "\n");
  PtyTerminal t(Small());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(t));
  auto titled = [&](std::string_view title) {
    return t.Row(1).find(title) != std::string::npos && t.At(1, 1).utf8 == "╔";
  };
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText("< Brinwold Views >")) << t.Dump();
  t.Send("u");
  ASSERT_TRUE(t.WaitUntil([&] {
    return titled("< BW Users Pointers >") && t.HasText("Any other key returns");
  })) << t.Dump();
  t.Send("R");
  ASSERT_TRUE(t.WaitForText("The file to view raw:")) << t.Dump();
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText(" Bytes per record: ")) << t.Dump();
  t.Send("16\r\r");
  ASSERT_TRUE(t.WaitUntil([&] {
    return titled("< BW Users Pointers >") && t.HasText("record 1 of 4  (16 bytes)");
  })) << t.Dump();
  t.SendKey(Key::kEsc);
  ASSERT_TRUE(t.WaitForText("Any other key returns")) << t.Dump();
  t.Send(" ");
  ASSERT_TRUE(t.WaitForText("Menu of the Brinwold Data Files You can View/Change")) << t.Dump();
  t.Send("p");
  ASSERT_TRUE(t.WaitUntil([&] {
    return titled(" Pack Brinwold Users File ") && t.HasText("Any other key returns");
  })) << t.Dump();
  t.Send(" ");
  ASSERT_TRUE(t.WaitForText("Menu of the Brinwold Data Files You can View/Change")) << t.Dump();
  t.SendKey(Key::kEsc);
  ASSERT_TRUE(t.WaitUntil([&] { return !t.HasText("< Brinwold Views >"); })) << t.Dump();
  testing::WriteAll(dir_ / "WORK" / "CALLERS.LOG", "first call\r\n");
  t.Send("b");
  ASSERT_TRUE(t.WaitForText("Menu of Brinwold Logs You Can View/Print")) << t.Dump();
  for (int i = 0; i < 3; ++i) t.SendKey(Key::kDown);  // "Print Callers Log"
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitUntil([&] {
    return titled(" [ Printing of Callers Log ] ") &&
           t.HasText("<<< Press Any Key To Continue >>>");
  })) << t.Dump();
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.WaitExit().ended);
}

// The file picker, for a log that is not there: its heading, its rows and
// its key line at the window's foot.
TEST_F(Terminal24RowsTest, ThePicker) {
  testing::WriteAll(dir_ / "WORK" / "other.log", "a line\r\n");
  PtyTerminal t(Small());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(t));
  t.Send("b");
  ASSERT_TRUE(t.WaitForText("Menu of Brinwold Logs You Can View/Print")) << t.Dump();
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText("Choose a file to use instead, or Esc:")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("Enter: open it   F2: always this file   Esc: back")) << t.Dump();
  EXPECT_TRUE(t.HasText("OTHER.LOG") || t.HasText("other.log")) << t.Dump();
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(24).find(" Line 1 End ") != std::string::npos; }))
      << t.Dump();
  EXPECT_EQ(t.Text(1, 2, 6), "a line") << t.Dump();
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.WaitExit().ended);
}

}  // namespace
}  // namespace bwq
