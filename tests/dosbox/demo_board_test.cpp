// The demo board with BWQ_DOS_RUNNER=bwq-dosbox: its DOS program, the
// sysop's second, runs in DOSBox from "Run Your Prgs" and writes its file on
// drive C, the drive of the board's own settings file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/dosbox/dosbox_board.h"
#include "tests/rig/pty_terminal.h"
#include "tests/support/scratch.h"

namespace bwq {
namespace {

namespace fs = std::filesystem;
using rig::Key;
using rig::PtyTerminal;

class DemoBoardDosboxTest : public testing::DosboxBoardTest {};

TEST_F(DemoBoardDosboxTest, YourPrgsRunsTheDemosDosProgram) {
  const std::string command = "'" + std::string(BWQ_SOURCE_DIR) + "/scripts/demo-board' '" +
                              C().string() + "' >'" + (dir_ / "out").string() + "' 2>&1";
  const int made = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(made) && WEXITSTATUS(made) == 0) << testing::ReadAll(dir_ / "out");
  // The script's bytes are the program's source, assembled.
  EXPECT_EQ(testing::ReadAll(C() / "bw" / "dosdemo.com"),
            testing::ReadAll(fs::path(BWQ_DOS_PROGRAMS_DIR) / "dosdemo.com"));

  rig::ProgramOptions options = Program();
  options.cwd = (C() / "bw").string();
  options.env = env_;
  std::erase_if(options.env, [](const auto& e) { return e.first == "BWQ_DRIVES"; });
  options.env.push_back({"BWQ_DRIVES", ""});  // drive C comes from the board's BWQuen.ini
  options.env.push_back({"BWQ_DOS_RUNNER", "bwq-dosbox"});
  PtyTerminal term(options);
  WaitForMainScreen(term);
  term.Send("r");
  ASSERT_TRUE(term.WaitForText("DOS Demo (DOSBox)")) << term.Dump();
  term.SendKey(Key::kDown);
  term.SendKey(Key::kEnter);
  ASSERT_TRUE(WaitForFile(term, C() / "DOSDEMO.TXT")) << term.Dump();
  EXPECT_EQ(testing::ReadAll(C() / "DOSDEMO.TXT"), "written in DOSBox by DOSDEMO.COM\r\n");
  EXPECT_TRUE(
      term.WaitUntil([&] { return term.HasText("DOS Demo (DOSBox)"); }, testing::kDosboxTimeoutMs))
      << term.Dump();
  EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
}

}  // namespace
}  // namespace bwq
