// The shell on a real terminal: its main screen read back through the
// terminal emulator, the running clock, the way out by Esc and a fatal
// start-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/records.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {
namespace {

namespace fs = std::filesystem;

class ShellMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "bwq-e2e-shell-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "bw");
  }
  void TearDown() override { fs::remove_all(root_); }

  void WriteFiles(std::string_view menu_path) {
    std::ofstream mnu(root_ / "bw" / "BWQUEN.MNU", std::ios::binary);
    MenuItemRecord item = DefaultMenuItem();
    for (int i = 0; i < 15; ++i) {
      mnu.write(reinterpret_cast<const char*>(item.bytes.data()), MenuItemRecord::kSize);
    }
    std::ofstream cfg(root_ / "bw" / "bwquen.cfg", std::ios::binary);
    ConfigRecord config = DefaultConfig();
    config.SetMenuPath(menu_path);
    cfg.write(reinterpret_cast<const char*>(config.bytes.data()), ConfigRecord::kSize);
  }

  rig::ProgramOptions Options() {
    rig::ProgramOptions options;
    options.argv = {std::string(BWQ_PROGRAM_DIR) + "/bwquen35"};
    options.cwd = (root_ / "bw").string();
    options.env = {{"BWQ_DRIVES", "C=" + root_.string()}};
    return options;
  }

  static std::string Cells(const rig::PtyTerminal& term, int row, int col, int n) {
    std::string out;
    for (int c = col; c < col + n; ++c) out += term.At(row, c).utf8;
    return out;
  }

  fs::path root_;
};

TEST_F(ShellMainTest, MainScreenClockAndEsc) {
  WriteFiles("c:\\bw");
  rig::PtyTerminal term(Options());
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitForTextAt(25, 3, "Use <Arrow> keys")) << term.Dump();

  struct Expect {
    int row, col;
    const char* glyph;
    int fg, bg;
  };
  const Expect cells[] = {
      {1, 1, "╔", 15, 1},  {1, 18, "M", 14, 1}, {2, 8, "W", 0, 7},  {2, 21, "R", 15, 1},
      {2, 22, "u", 7, 1},  {3, 1, "╠", 15, 1},  {4, 2, "▒", 7, 0},  {7, 7, "╒", 14, 4},
      {23, 24, "C", 4, 0}, {25, 1, " ", 0, 7},  {25, 3, "U", 0, 7}, {16, 30, "M", 7, 1},
  };
  for (const Expect& e : cells) {
    SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.col));
    rig::Cell cell = term.At(e.row, e.col);
    EXPECT_EQ(cell.utf8, e.glyph);
    EXPECT_EQ(cell.fg, e.fg);
    EXPECT_EQ(cell.bg, e.bg);
  }
  EXPECT_FALSE(term.CursorVisible());

  // The clock at column 42 of row 16 moves on by itself.
  ASSERT_TRUE(term.WaitUntil([&] {
    return Cells(term, 16, 50, 2) == "AM" || Cells(term, 16, 50, 2) == "PM";
  })) << term.Dump();
  const std::string first = Cells(term, 16, 42, 10);
  EXPECT_EQ(first.substr(5, 1), ":");
  EXPECT_TRUE(term.WaitUntil([&] { return Cells(term, 16, 42, 10) != first; }, 3000))
      << term.Dump();

  term.SendKey(rig::Key::kEsc);
  EXPECT_TRUE(term.WaitForText("The Brinwold Assistant Sysop Version 3.50")) << term.Dump();
  rig::ExitStatus status = term.WaitExit(30000);
  ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(term.TerminalProblems(), "");
}

TEST_F(ShellMainTest, MissingMenuPathEndsWithErrorThree) {
  WriteFiles("c:\\bw\\gone");
  rig::PtyTerminal term(Options());
  ASSERT_TRUE(term.Started()) << term.Error();
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
  EXPECT_EQ(status.code, 3);
  EXPECT_TRUE(term.HasText("Runtime error 3 at ")) << term.Dump();
  EXPECT_EQ(term.TerminalProblems(), "");
}

TEST_F(ShellMainTest, TallModeKeepsTheLayoutInTheTopRows) {
  WriteFiles("c:\\bw");
  rig::ProgramOptions options = Options();
  options.argv.push_back("/e");
  options.rows = 50;
  rig::PtyTerminal term(options);
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitForTextAt(25, 3, "Use <Arrow> keys")) << term.Dump();
  EXPECT_EQ(term.At(1, 1).utf8, "╔");
  EXPECT_EQ(term.At(24, 1).utf8, "╚");
  EXPECT_EQ(term.At(26, 3).utf8, " ");
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
  EXPECT_EQ(term.TerminalProblems(), "");
}

}  // namespace
}  // namespace bwq::testing
