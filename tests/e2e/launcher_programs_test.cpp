// Programs started by the real shell on a terminal: small shell scripts as
// the sysop's and the board's programs record where they ran and what they
// were given, and the shell's screen must come back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"

namespace bwq {
namespace {

namespace fs = std::filesystem;
using rig::Key;
using rig::PtyTerminal;

class LauncherProgramsTest : public testing::ShellBoardTest {
 protected:
  LauncherProgramsTest() { env_ = {{"SHELL", "/bin/sh"}}; }
  void SetUp() override {
    ShellBoardTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* d : {"BBS", "PROG", "BIN"}) fs::create_directory(dir_ / d);
    for (int i = 0; i < 15; ++i) {
      MenuItemRecord r = DefaultMenuItem();
      r.SetDisplayName(std::string(1, static_cast<char>('A' + i)) + "-item");
      r.SetFilePath("B:\\PROG");
      r.SetFileName("rec.exe");
      items_.push_back(r);
    }
    ConfigRecord config = DefaultConfig();
    config.SetMenuPath("B:\\");
    config.SetBbsPath("B:\\BBS");
    testing::WriteAll(dir_ / "BWQuen.CFG", testing::RecordBytes(config));
    // rec (found for "rec.exe") records its directory and arguments.
    Recorder(dir_ / "PROG" / "rec", "rec.log", "echo child output here");
  }
  void WriteMenu() {
    std::string bytes;
    for (const MenuItemRecord& r : items_) bytes += testing::RecordBytes(r);
    testing::WriteAll(dir_ / "Bwquen.Mnu", bytes);
  }

  // A script that writes its directory and then each argument in brackets,
  // one a line, into log (under the test's directory).
  void Recorder(const fs::path& path, const std::string& log, const std::string& extra = "") {
    const std::string to = (dir_ / log).string();
    WriteScript(path, extra + "\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"" +
                          to + ".tmp\"\nmv \"" + to + ".tmp\" \"" + to + "\"");
  }

  void OpenBwPrgs(PtyTerminal& term) {
    term.SendKey(Key::kRight);
    term.SendKey(Key::kEnter);
    ASSERT_TRUE(term.WaitForText("< Brinwold >")) << term.Dump();
  }
  bool WaitForLog(PtyTerminal& term, const std::string& log) {
    return term.WaitUntil([&] { return fs::exists(dir_ / log); });
  }
  std::string Log(const std::string& log) { return testing::ReadAll(dir_ / log); }
  std::vector<MenuItemRecord> items_;
};

TEST_F(LauncherProgramsTest, UserEntryGetsItsWordsAndTheScreenComesBackAsItWas) {
  items_[0].SetParameters("a \"b c\" ;rm$x|y&");
  WriteMenu();
  PtyTerminal term(Program());
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  std::vector<std::string> before = Rows(term);
  term.Send("a");
  ASSERT_TRUE(WaitForLog(term, "rec.log")) << term.Dump();
  EXPECT_EQ(Log("rec.log"), (dir_ / "PROG").string() + "\n[a]\n[b c]\n[;rm$x|y&]\n");
  // Without a pause the menu returns at once, cell for cell, the clock's
  // cells under the window staying as they were.
  EXPECT_TRUE(term.WaitUntil([&] { return Rows(term) == before; })) << term.Dump();
  EXPECT_TRUE(term.AltScreen());
  // Esc leaves the menu and the clock runs again.
  term.SendKey(Key::kEsc);
  EXPECT_TRUE(term.WaitUntil([&] { return ClockShown(term); })) << term.Dump();
}

TEST_F(LauncherProgramsTest, PauseAfterKeepsTheProgramsOutputUntilAKey) {
  items_[1].SetPauseAfter(true);
  WriteMenu();
  // Something on the terminal before the shell starts, as there usually is.
  rig::ProgramOptions options = Program();
  options.argv = {"/bin/sh", "-c", "echo earlier output; exec \"$0\"", options.argv.front()};
  PtyTerminal term(options);
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  std::vector<std::string> before = Rows(term);
  term.Send("b");
  ASSERT_TRUE(term.WaitForText(" <<< Press Any key To Continue >>> ")) << term.Dump();
  // Still handed over: the normal screen, cleared for the program as its
  // window was, with the program's output at the top and the line below it
  // in the window's yellow on black.
  EXPECT_FALSE(term.AltScreen());
  EXPECT_EQ(term.Row(1).rfind("child output here", 0), 0u) << term.Dump();
  EXPECT_EQ(term.Row(2).rfind(" <<< Press Any key To Continue >>> ", 0), 0u) << term.Dump();
  EXPECT_EQ(term.At(2, 2).fg, 14);
  EXPECT_EQ(term.At(2, 2).bg, 0);
  EXPECT_FALSE(term.At(2, 2).default_bg);
  EXPECT_TRUE(WaitForLog(term, "rec.log"));
  term.Send("x");
  EXPECT_TRUE(term.WaitUntil([&] { return Rows(term) == before; })) << term.Dump();
  // The key was the pause's: "x" chose nothing, one run only.
  EXPECT_EQ(Log("rec.log"), (dir_ / "PROG").string() + "\n");
}

TEST_F(LauncherProgramsTest, InactiveEntryAndChangedEntryAndTheFifteenth) {
  MakeInactive(items_[2]);
  items_[14].SetFileName("last.exe");
  Recorder(dir_ / "PROG" / "last", "last.log");
  Recorder(dir_ / "PROG" / "other", "other.log");
  WriteMenu();
  PtyTerminal term(Program());
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  // Item 3 by arrow keys: inactive, nothing runs, the menu is back.
  term.SendKey(Key::kDown);
  term.SendKey(Key::kDown);
  term.SendKey(Key::kEnter);
  term.SendKey(Key::kEnd);
  term.SendKey(Key::kEnter);
  ASSERT_TRUE(WaitForLog(term, "last.log")) << term.Dump();
  EXPECT_FALSE(fs::exists(dir_ / "rec.log"));
  // Item 1 changed on disk while the shell runs: its new file runs next time,
  // and the menu keeps its old text.
  items_[0].SetFileName("OTHER.exe");
  items_[0].SetDisplayName("A-changed");
  WriteMenu();
  term.Send("a");
  ASSERT_TRUE(WaitForLog(term, "other.log")) << term.Dump();
  EXPECT_TRUE(term.WaitUntil([&] { return term.HasText("A-item"); })) << term.Dump();
  EXPECT_FALSE(term.HasText("A-changed"));
  EXPECT_FALSE(fs::exists(dir_ / "rec.log"));
}

TEST_F(LauncherProgramsTest, FilePathThatDoesNotExistEndsTheShell) {
  items_[3].SetFilePath("B:\\NOWHERE");
  WriteMenu();
  PtyTerminal term(Program());
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  term.Send("d");
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.exited) << status.Describe() << term.Dump();
  EXPECT_EQ(status.code, 3);
  EXPECT_TRUE(term.WaitForText("Runtime error 3 at ")) << term.Dump();
  EXPECT_EQ(term.TerminalProblems(), "");
}

TEST_F(LauncherProgramsTest, DosProgramRunsThroughTheRunner) {
  items_[4].SetFileName("GAME.EXE");
  items_[4].SetParameters("/x y");
  std::ofstream(dir_ / "PROG" / "game.exe") << "MZ\x90 a DOS program";
  Recorder(dir_ / "BIN" / "runner", "runner.log");
  WriteMenu();
  rig::ProgramOptions options = Program();
  options.env.push_back({"BWQ_DOS_RUNNER", (dir_ / "BIN" / "runner").string()});
  PtyTerminal term(options);
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  term.Send("e");
  ASSERT_TRUE(WaitForLog(term, "runner.log")) << term.Dump();
  EXPECT_EQ(Log("runner.log"), (dir_ / "PROG").string() + "\n[" +
                                   (dir_ / "PROG" / "game.exe").string() + "]\n[/x]\n[y]\n");
}

TEST_F(LauncherProgramsTest, BoardRunsBwBatAndTheClockRunsAgainInTheMenu) {
  WriteMenu();
  std::ofstream(dir_ / "BBS" / "BW.BAT")
      << "pwd > \"" << (dir_ / "bw.log.tmp").string() << "\"\nmv \""
      << (dir_ / "bw.log.tmp").string() << "\" \"" << (dir_ / "bw.log").string() << "\"\n";
  PtyTerminal term(Program());
  WaitForMainScreen(term);
  OpenBwPrgs(term);
  term.SendKey(Key::kEnter);  // "Brinwold BBS"
  ASSERT_TRUE(WaitForLog(term, "bw.log")) << term.Dump();
  EXPECT_EQ(Log("bw.log"), (dir_ / "BBS").string() + "\n");
  ASSERT_TRUE(term.WaitForText("< Brinwold >")) << term.Dump();
  EXPECT_TRUE(term.WaitUntil([&] { return term.HasText("< Brinwold >") && ClockShown(term); }))
      << term.Dump();
}

TEST_F(LauncherProgramsTest, DropToDosStartsTheInterpreterInTheBoardDirectory) {
  WriteMenu();
  Recorder(dir_ / "BIN" / "fakesh", "sh.log");
  rig::ProgramOptions options = Program();
  options.env = {{"BWQ_DRIVES", "B=" + dir_.string()},
                 {"SHELL", (dir_ / "BIN" / "fakesh").string()}};
  PtyTerminal term(options);
  WaitForMainScreen(term);
  OpenBwPrgs(term);
  term.Send("d");  // "Drop To Dos"
  ASSERT_TRUE(WaitForLog(term, "sh.log")) << term.Dump();
  EXPECT_EQ(Log("sh.log"), (dir_ / "BBS").string() + "\n");
  EXPECT_TRUE(term.WaitForText("< Brinwold >")) << term.Dump();
}

}  // namespace
}  // namespace bwq
