// The shell's launcher with BWQ_DOS_RUNNER=bwq-dosbox: the sysop's DOS
// program and the board's DOS batch file run in the real DOSBox, and the
// shell's screen comes back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/dosbox/dosbox_board.h"
#include "tests/rig/pty_terminal.h"
#include "tests/support/scratch.h"

namespace bwq {
namespace {

namespace fs = std::filesystem;
using rig::Key;
using rig::PtyTerminal;

// Drives the shell through its menus and checks the files its DOS programs write on the drives.
// The fixture adds the runner to the environment and writes the settings record; a test then
// writes the menu file and any programs or batch file before it starts the shell. Once the last
// expected file exists, the test waits for the shell's screen to return, and only then reads the
// results.
class ShellDosboxTest : public testing::DosboxBoardTest {
 protected:
  void SetUp() override {
    DosboxBoardTest::SetUp();
    // FAIL() in the base class returns from that function alone, so without this check the set-up
    // would go on without DOSBox or the programs.
    if (HasFatalFailure()) return;
    env_.push_back({"BWQ_DOS_RUNNER", "bwq-dosbox"});
    env_.push_back({"SHELL", "/bin/sh"});
    ConfigRecord config = DefaultConfig();
    config.SetMenuPath("C:\\");
    config.SetBbsPath("C:\\BBS");
    testing::WriteAll(C() / "BWQuen.CFG", testing::RecordBytes(config));
    fs::create_directories(C() / "BBS");
  }

  // Writes a menu file of 15 records: the one given, then default items named "B-item" (i = 1) to
  // "O-item" (i = 14).
  void WriteMenu(const MenuItemRecord& first) {
    std::string bytes = testing::RecordBytes(first);
    for (int i = 1; i < 15; ++i) {
      MenuItemRecord r = DefaultMenuItem();
      r.SetDisplayName(std::string(1, static_cast<char>('A' + i)) + "-item");
      bytes += testing::RecordBytes(r);
    }
    testing::WriteAll(C() / "BWQuen.Mnu", bytes);
  }

  // Copies env_ as it stands, so a test has to make its changes to env_ before this call.
  rig::ProgramOptions Shell() {
    rig::ProgramOptions options = Program();
    options.env = env_;
    return options;
  }
};

TEST_F(ShellDosboxTest, YourPrgsRunsTheDosProgramAndTheScreenComesBack) {
  CopyProgram("tailfile.com", C() / "PROGS");
  MenuItemRecord item = DefaultMenuItem();
  item.SetDisplayName("A-item");
  item.SetFilePath("C:\\PROGS");
  item.SetFileName("TAILFILE.COM");
  // Two blanks lead here, but the program is to see one: the tail expected below is a single blank
  // and then the rest.
  item.SetParameters("  caf\x82 /n1");
  WriteMenu(item);
  PtyTerminal term(Shell());
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  // Taken before the program starts, so that the screen afterwards can be compared row by row.
  const std::vector<std::string> before = Rows(term);
  term.Send("a");
  ASSERT_TRUE(WaitForFile(term, C() / "PROGS" / "TAIL.TXT")) << term.Dump();
  EXPECT_TRUE(term.WaitUntil([&] { return Rows(term) == before; }, testing::kDosboxTimeoutMs))
      << term.Dump();
  // The file may exist before it is filled, so it is read only once the shell is back.
  EXPECT_EQ(testing::ReadAll(C() / "PROGS" / "TAIL.TXT"), " caf\x82 /n1");
  EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
}

TEST_F(ShellDosboxTest, TheBoardsDosBatchFileRunsInDosboxWithTheSettingsFilesDrives) {
  // The drives come from [drives] of the settings file alone; the shell
  // hands them on to the runner.
  std::ofstream(C() / "BWQuen.ini")
      << "[drives]\nC = " << C().string() << "\nD = " << D().string() << "\n";
  // The fixture's entry goes first, so that the variable is not listed twice with different
  // values.
  std::erase_if(env_, [](const auto& e) { return e.first == "BWQ_DRIVES"; });
  env_.push_back({"BWQ_DRIVES", ""});
  WriteMenu(DefaultMenuItem());
  CopyProgram("tailfile.com", C() / "PROGS");
  CopyProgram("writeat.exe", C() / "PROGS");
  // The cd decides where TAIL.TXT appears, as tailfile.com writes to the current directory. BW.BAT
  // itself lies in the BBS path set in SetUp.
  std::ofstream(C() / "BBS" / "BW.BAT")
      << "@echo off\r\ncd \\progs\r\ntailfile.com from bw.bat\r\nwriteat.exe D:\\BW.TXT\r\n";
  PtyTerminal term(Shell());
  WaitForMainScreen(term);
  term.SendKey(Key::kRight);
  term.SendKey(Key::kEnter);
  ASSERT_TRUE(term.WaitForText("< Brinwold >")) << term.Dump();
  term.SendKey(Key::kEnter);  // "Brinwold BBS": the command processor with "/C bw.bat"
  // The batch file writes BW.TXT in its last line, so its presence means that tailfile.com has run
  // too.
  ASSERT_TRUE(WaitForFile(term, D() / "BW.TXT")) << term.Dump();
  EXPECT_TRUE(term.WaitUntil([&] { return term.HasText("< Brinwold >") && ClockShown(term); },
                             testing::kDosboxTimeoutMs))
      << term.Dump();
  EXPECT_EQ(testing::ReadAll(C() / "PROGS" / "TAIL.TXT"), " from bw.bat");
  EXPECT_EQ(testing::ReadAll(D() / "BW.TXT"), "written by WRITEAT.EXE\r\n");
  EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
}

}  // namespace
}  // namespace bwq
