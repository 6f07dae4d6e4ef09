// "BW Views" and "BW Logs" on a real terminal: the screens an entry gets, the
// screen given back after it, and a missing directory ending the shell.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {
namespace {

class ViewsE2eTest : public ShellBoardTest {
 protected:
  ViewsE2eTest() : ShellBoardTest('C', "bw") {}
  void SetUp() override {
    ShellBoardTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* dir : {"work", "bbs"}) fs::create_directories(dir_ / dir);
  }

  void WriteFiles(std::string_view work_path) {
    WriteAll(Home() / "BWQUEN.MNU", RecordBytes(DefaultMenuItem(), 15));
    ConfigRecord config = DefaultConfig();
    config.SetMenuPath("c:\\bw");
    config.SetWorkPath(work_path);
    config.SetBbsPath("c:\\bbs");
    WriteAll(Home() / "bwquen.cfg", RecordBytes(config));
  }

  static std::string Repeat(std::string_view glyph, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += glyph;
    return out;
  }

  // The item of the open "BW Views" menu shown highlighted (black on light
  // grey across the inside), once the whole menu is drawn; 0 for none.
  static int HighlightedView(const rig::PtyTerminal& term) {
    if (!term.HasText("Menu of the Brinwold Data Files You can View/Change")) return 0;
    int found = 0;
    for (int item = 1; item <= 10; ++item) {
      const rig::Cell& cell = term.At(4 + item, 4);
      if (cell.bg == 7 && cell.fg == 0) found = found == 0 ? item : -1;
    }
    return found;
  }

  // Every row but the prompt row and the clock's.
  static std::vector<std::string> Rows(const rig::PtyTerminal& term) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(r == 16 || r == 23 ? "" : term.Row(r));
    return rows;
  }
};

TEST_F(ViewsE2eTest, EditorViewsShowTheirScreensAndGiveTheMenuBack) {
  WriteFiles("c:\\work");
  rig::PtyTerminal term(Program());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(term));
  const std::vector<std::string> main_screen = Rows(term);

  term.SendKey(rig::Key::kEnter);  // the bar starts on "BW Views"
  ASSERT_TRUE(term.WaitForText("< Brinwold Views >")) << term.Dump();
  ASSERT_TRUE(term.WaitForText("Menu of the Brinwold Data Files You can View/Change"))
      << term.Dump();
  const std::vector<std::string> menu_screen = Rows(term);

  term.Send("v");
  ASSERT_TRUE(term.WaitForText("< MAROWIND SOFTWARE >")) << term.Dump();
  ASSERT_TRUE(term.WaitForText(" [ View / Change / Add Users ] ")) << term.Dump();
  ASSERT_TRUE(term.WaitForText(" [ <F1> Help <F2> Add User <F5> Locate User <F7> Print Users ] "))
      << term.Dump();
  // No layout in the settings file: the entry names the section it needs.
  ASSERT_TRUE(term.WaitForText("Any other key returns")) << term.Dump();
  EXPECT_EQ(term.Text(2, 2, 78), Repeat("▒", 78));
  EXPECT_EQ(term.At(1, 1).utf8, "┌");
  EXPECT_EQ(term.At(3, 4).utf8, "█");
  EXPECT_EQ(term.At(3, 4).fg, 10);
  EXPECT_EQ(term.At(3, 4).bg, 4);
  EXPECT_EQ(term.At(12, 40).bg, 1);  // the editor's inside, light cyan on blue

  term.Send(" ");
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("< MAROWIND SOFTWARE >"); }))
      << term.Dump();
  ASSERT_TRUE(term.WaitUntil([&] { return Rows(term) == menu_screen; })) << term.Dump();

  term.Send("e");
  ASSERT_TRUE(term.WaitForText("[ View / Change Events Data ")) << term.Dump();
  ASSERT_TRUE(term.WaitForText("Any other key returns")) << term.Dump();
  EXPECT_EQ(term.Text(2, 2, 78), std::string(78, 'E'));
  EXPECT_EQ(term.Text(24, 2, 78), std::string(78, 'E'));
  // F1, which the frame offers, shows the keys; the next key gives the
  // notice back, and one more returns.
  term.SendKey(rig::Key::kF1);
  ASSERT_TRUE(term.WaitForText("[ Help: raw view ]")) << term.Dump();
  term.Send(" ");
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("[ Help: raw view ]"); })) << term.Dump();
  ASSERT_TRUE(term.WaitForText("Any other key returns")) << term.Dump();
  term.Send(" ");
  ASSERT_TRUE(term.WaitUntil([&] { return Rows(term) == menu_screen; })) << term.Dump();

  term.SendKey(rig::Key::kEsc);
  ASSERT_TRUE(term.WaitUntil([&] { return Rows(term) == main_screen; })) << term.Dump();
  // The clock runs again in its place.
  ASSERT_TRUE(term.WaitUntil([&] { return ClockShown(term); })) << term.Dump();

  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
}

// Esc leaves the menu's Last as it was: the menu reopens on item 1 after
// Esc on item 4, and on item 3 after a first letter chose item 3 and Esc
// left it on item 5.
TEST_F(ViewsE2eTest, AfterEscTheMenuReopensOnItsLastChoiceByLetter) {
  WriteFiles("c:\\work");
  rig::PtyTerminal term(Program());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(term));
  auto reopen_on = [&](int item) {
    term.SendKey(rig::Key::kEsc);
    ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("< Brinwold Views >"); })) << term.Dump();
    term.SendKey(rig::Key::kEnter);  // the bar stays on "BW Views"
    ASSERT_TRUE(term.WaitUntil([&] { return HighlightedView(term) == item; })) << term.Dump();
  };

  term.SendKey(rig::Key::kEnter);
  ASSERT_TRUE(term.WaitUntil([&] { return HighlightedView(term) == 1; })) << term.Dump();
  for (int i = 0; i < 3; ++i) term.SendKey(rig::Key::kDown);
  ASSERT_TRUE(term.WaitUntil([&] { return HighlightedView(term) == 4; })) << term.Dump();
  ASSERT_NO_FATAL_FAILURE(reopen_on(1));

  term.Send("c");
  ASSERT_TRUE(term.WaitForText("[ View / Change / Add Conferences ]")) << term.Dump();
  ASSERT_TRUE(term.WaitForText("Any other key returns")) << term.Dump();
  term.Send(" ");
  ASSERT_TRUE(term.WaitUntil([&] { return HighlightedView(term) == 3; })) << term.Dump();
  term.SendKey(rig::Key::kDown);
  term.SendKey(rig::Key::kDown);
  ASSERT_TRUE(term.WaitUntil([&] { return HighlightedView(term) == 5; })) << term.Dump();
  ASSERT_NO_FATAL_FAILURE(reopen_on(3));

  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
}

TEST_F(ViewsE2eTest, LogEntryShowsItsTitleAndHint) {
  WriteFiles("c:\\work");
  std::string log;
  for (int i = 1; i <= 40; ++i) log += "caller " + std::to_string(i) + "\r\n";
  WriteAll(dir_ / "work" / "callers.log", log);
  rig::PtyTerminal term(Program());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(term));
  term.Send("b");  // the last item starting with B: "BW Logs"
  ASSERT_TRUE(term.WaitForText("< Brinwold Logs >")) << term.Dump();
  // The prompt on row 23 is the lowest thing the menu draws: with it there,
  // the whole menu screen is.
  ASSERT_TRUE(term.WaitForText("Menu of Brinwold Logs You Can View/Print")) << term.Dump();
  const std::vector<std::string> menu_screen = Rows(term);
  term.SendKey(rig::Key::kEnter);
  // The log opens on its last page, the position at the right of the frame.
  ASSERT_TRUE(term.WaitForText(" 100% ")) << term.Dump();
  EXPECT_TRUE(term.HasText(" [ Hollasop Viewer ] ")) << term.Dump();
  EXPECT_TRUE(term.HasText(" [ Use Pause to View ] ")) << term.Dump();
  EXPECT_EQ(term.Text(24, 2, 9), "caller 40");
  EXPECT_EQ(term.Text(2, 2, 9), "caller 18");
  EXPECT_EQ(term.At(1, 1).utf8, "╔");
  term.SendKey(rig::Key::kHome);
  ASSERT_TRUE(term.WaitForText(" Line 1 ")) << term.Dump();
  EXPECT_EQ(term.Text(2, 2, 9), "caller 1 ");
  term.SendKey(rig::Key::kEsc);
  ASSERT_TRUE(term.WaitUntil([&] { return Rows(term) == menu_screen; })) << term.Dump();
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
}

// A line of the log viewer's test log: lines that differ all along.
std::string ViewerLogLine(int n) {
  return "call " + std::to_string(n) + " from node " + std::to_string(n % 4 + 1) + " at " +
         std::to_string(10 + n % 13) + ":" + std::to_string(10 + n * 7 % 50) + " user " +
         std::to_string(n * 7919 % 100003);
}

// Lines stepped in the log viewer: the terminal moves the page itself
// (a scroll region, or lines deleted and inserted on a terminal without
// one), so one Down sends a few dozen bytes where the page took more than a
// thousand; and every row shows what it should, frame and colours too.
TEST_F(ViewsE2eTest, LinesSteppedInTheViewerAreMovedByTheTerminalAndShowExactly) {
  std::string log;
  for (int n = 1; n <= 200; ++n) log += ViewerLogLine(n) + "\r\n";
  WriteAll(dir_ / "work" / "CALLERS.LOG", log);
  WriteFiles("c:\\work");
  for (const char* type : {"xterm-256color", "screen", "ansi"}) {
    SCOPED_TRACE(type);
    rig::ProgramOptions o = Program();
    o.term = type;
    rig::PtyTerminal term(o);
    ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(term));
    term.Send("b");
    ASSERT_TRUE(term.WaitForText("Menu of Brinwold Logs You Can View/Print")) << term.Dump();
    term.SendKey(rig::Key::kEnter);  // "Display Callers Log", at its end
    ASSERT_TRUE(term.WaitForTextAt(24, 2, ViewerLogLine(200))) << term.Dump();
    // The page from line first on rows 2-24, between the frame's sides.
    auto page_shows = [&](int first) {
      for (int r = 2; r <= 24; ++r) {
        std::string text = ViewerLogLine(first + r - 2);
        text.resize(78, ' ');
        if (term.Row(r) != "\u2551" + text + "\u2551") return false;
        for (int c : {1, 80}) {
          if (term.At(r, c).fg != 14 || term.At(r, c).bg != 1) return false;
        }
        for (int c : {2, 40, 79}) {
          if (term.At(r, c).fg != 14 || term.At(r, c).bg != 0) return false;
        }
      }
      return true;
    };
    term.SendKey(rig::Key::kPgUp);
    int first = 178 - 23;
    ASSERT_TRUE(term.WaitUntil([&] { return page_shows(first); })) << term.Dump();
    for (rig::Key key : {rig::Key::kDown, rig::Key::kDown, rig::Key::kUp, rig::Key::kDown}) {
      const std::size_t before = term.BytesReceived();
      term.SendKey(key);
      first += key == rig::Key::kDown ? 1 : -1;
      ASSERT_TRUE(term.WaitUntil([&] { return page_shows(first); })) << first << term.Dump();
      EXPECT_LT(term.BytesReceived() - before, 200u) << first;
    }
    term.Signal(SIGTERM);
    EXPECT_TRUE(term.WaitExit().ended);
  }
}

TEST_F(ViewsE2eTest, PrintEntrySendsTheLogToThePrinterOfTheSettings) {
  WriteFiles("c:\\work");
  WriteAll(dir_ / "work" / "CALLERS.LOG", "first call\r\nJ\x84ger called\r\n");
  WriteAll(Home() / "BWQuen.ini", "[printer]\nfile = " + (dir_ / "PRINTED.TXT").string() + "\n");
  rig::PtyTerminal term(Program());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(term));
  term.Send("b");
  ASSERT_TRUE(term.WaitForText("Menu of Brinwold Logs You Can View/Print")) << term.Dump();
  const std::vector<std::string> menu_screen = Rows(term);
  for (int i = 0; i < 3; ++i) term.SendKey(rig::Key::kDown);  // "Print Callers Log"
  term.SendKey(rig::Key::kEnter);
  ASSERT_TRUE(term.WaitForText("<<< Press Any Key To Continue >>>")) << term.Dump();
  EXPECT_TRUE(term.HasText("[ Printing of Callers Log ]")) << term.Dump();
  EXPECT_TRUE(term.HasText("2 of 2 lines")) << term.Dump();
  // The file's name follows, as long as the temporary directory's is.
  EXPECT_TRUE(term.HasText("Printed 2 lines to /")) << term.Dump();
  // A job in a file ends with a form feed, as on a printer's paper.
  EXPECT_EQ(ReadAll(dir_ / "PRINTED.TXT"), "first call\nJ\u00e4ger called\n\f");
  term.Send("x");
  ASSERT_TRUE(term.WaitUntil([&] { return Rows(term) == menu_screen; })) << term.Dump();
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
}

TEST_F(ViewsE2eTest, ThePrintingProgramNeverGetsTheTerminal) {
  WriteFiles("c:\\work");
  WriteAll(dir_ / "work" / "CALLERS.LOG", "first call\r\nsecond call\r\n");
  // A fake printer that says what it was given: whether it could open a
  // terminal, its process group, session and terminal (from /proc), and
  // what its standard input and output are.
  const fs::path fake = dir_ / "fakelp";
  WriteAll(
      fake,
      "#!/bin/sh\n"
      "out=$1\n"
      "cat > \"$out.text\"\n"
      "if (: < /dev/tty) 2>/dev/null; then echo 'tty opened'; else echo 'no tty'; fi > \"$out\"\n"
      "stat=$(cat /proc/$$/stat)\n"
      "set -- ${stat##*) }\n"
      "echo \"pid $$ group $3 session $4 terminal $5\" >> \"$out\"\n"
      "echo \"in $(readlink /proc/$$/fd/0)\" >> \"$out\"\n"
      "echo \"out $(readlink /proc/$$/fd/1)\" >> \"$out\"\n");
  fs::permissions(fake, fs::perms::owner_all);
  const fs::path record = dir_ / "record";
  WriteAll(Home() / "BWQuen.ini",
           "[printer]\ncommand = " + fake.string() + " " + record.string() + "\n");
  rig::PtyTerminal term(Program());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(term));
  term.Send("b");
  ASSERT_TRUE(term.WaitForText("Menu of Brinwold Logs You Can View/Print")) << term.Dump();
  for (int i = 0; i < 3; ++i) term.SendKey(rig::Key::kDown);  // "Print Callers Log"
  term.SendKey(rig::Key::kEnter);
  ASSERT_TRUE(term.WaitForText("<<< Press Any Key To Continue >>>")) << term.Dump();
  EXPECT_TRUE(term.HasText("Printed 2 lines to ")) << term.Dump();
  EXPECT_EQ(ReadAll(dir_ / "record.text"), "first call\nsecond call\n");
  std::istringstream lines(ReadAll(record));
  std::string tty, pid, group, session, terminal, in, out, word;
  std::getline(lines, tty);
  lines >> word >> pid >> word >> group >> word >> session >> word >> terminal;
  lines >> word >> in >> word >> out;
  EXPECT_EQ(tty, "no tty");
  EXPECT_EQ(group, pid);    // a group of its own: no signal from the terminal
  EXPECT_EQ(session, pid);  // and a session: no controlling terminal
  EXPECT_EQ(terminal, "0");
  EXPECT_EQ(in.rfind("pipe:", 0), 0u) << in;
  EXPECT_EQ(out, "/dev/null");
  term.Send("x");
  ASSERT_TRUE(term.WaitForText("Menu of Brinwold Logs You Can View/Print")) << term.Dump();
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
}

TEST_F(ViewsE2eTest, MissingWorkPathEndsTheShellWithErrorThree) {
  WriteFiles("c:\\nowhere");
  rig::PtyTerminal term(Program());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(term));
  term.SendKey(rig::Key::kEnter);
  ASSERT_TRUE(term.WaitForText("< Brinwold Views >")) << term.Dump();
  term.Send("v");
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
  EXPECT_EQ(status.code, 3);
  EXPECT_TRUE(term.HasText("Runtime error 3 at ")) << term.Dump();
  EXPECT_EQ(term.TerminalProblems(), "");
}

}  // namespace
}  // namespace bwq::testing
