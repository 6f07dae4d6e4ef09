// bwq-dosbox on its own: real DOS programs in the real DOSBox, started in a
// pseudo-terminal, their files read back on the host.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dosbox/dosbox_board.h"
#include "tests/rig/pty_terminal.h"
#include "tests/support/scratch.h"

namespace bwq {
namespace {

namespace fs = std::filesystem;
using rig::PtyTerminal;

// Judges bwq-dosbox by what it leaves on the host: its exit status, the files the DOS programs
// wrote on the drives, and what remains in TMPDIR. A test copies a program into place, builds the
// runner's words, directory and environment with Runner, and waits for the process to end before
// it reads a result. Waits on a real DOSBox take the long timeout, while the refused starts make
// do with the default one. For those the message on the terminal counts as well.
class RunnerTest : public testing::DosboxBoardTest {};

TEST_F(RunnerTest, TheTailReachesTheProgramInCodePage437InTheCurrentDirectory) {
  const fs::path program = CopyProgram("tailfile.com", C() / "BW");
  fs::create_directories(C() / "BW" / "WORK");
  PtyTerminal term(
      Runner({program.string(), "a", "b c", "caf\u00e9", "<x>|", "100%", ""}, C() / "BW" / "WORK"));
  ASSERT_TRUE(term.Started()) << term.Error();
  rig::ExitStatus status = term.WaitExit(testing::kDosboxTimeoutMs);
  ASSERT_TRUE(status.exited) << status.Describe() << term.Dump();
  EXPECT_EQ(status.code, 0) << term.Dump();
  // The words are joined by one blank each, with one in front of the first. A word that is empty
  // or holds a blank or one of < > | is put in quotes, while 100% goes bare, and the accented
  // letter becomes the single byte 82 hex.
  EXPECT_EQ(testing::ReadAll(C() / "BW" / "WORK" / "TAIL.TXT"),
            " a \"b c\" caf\x82 \"<x>|\" 100% \"\"");
  // Nothing of DOSBox's on the terminal, nothing left behind.
  EXPECT_TRUE(Blank(term)) << term.Dump();
  EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
}

// Deriving from RunnerTest keeps its set-up; the parameter is the code the program is told to end
// with.
class RunnerExitCodeTest : public RunnerTest, public ::testing::WithParamInterface<int> {};

TEST_P(RunnerExitCodeTest, TheProgramsExitCodeIsTheRunnersStatus) {
  const fs::path program = CopyProgram("exitcode.exe", C());
  PtyTerminal term(Runner({program.string(), std::to_string(GetParam())}, C()));
  rig::ExitStatus status = term.WaitExit(testing::kDosboxTimeoutMs);
  ASSERT_TRUE(status.exited) << status.Describe() << term.Dump();
  EXPECT_EQ(status.code, GetParam()) << term.Dump();
  EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
}

// 1 is the smallest failure, 128 the first value with a byte's top bit set, which a signed byte
// would turn negative, and 255 the largest an exit status holds.
INSTANTIATE_TEST_SUITE_P(Codes, RunnerExitCodeTest, ::testing::Values(1, 128, 255));

TEST_F(RunnerTest, AnotherDriveAndTheSysopsOwnSettings) {
  const fs::path program = CopyProgram("writeat.exe", C() / "PROGS");
  fs::create_directories(D() / "OUT");
  // The sysop's file comes after the runner's own: its [autoexec] runs
  // with the drives mounted, before the program.
  std::ofstream(dir_ / "sysop.conf") << "[autoexec]\necho sysop> C:\\SYSOP.TXT\n";
  // Runner puts this path in place of the fixture's empty BWQ_DOSBOX_CONF. The file is complete by
  // now, since the temporary stream closes it at the end of its statement.
  PtyTerminal term(Runner({program.string(), "D:\\OUT\\DRIVE.TXT"}, C() / "PROGS",
                          {{"BWQ_DOSBOX_CONF", (dir_ / "sysop.conf").string()}}));
  rig::ExitStatus status = term.WaitExit(testing::kDosboxTimeoutMs);
  ASSERT_TRUE(status.exited) << status.Describe() << term.Dump();
  EXPECT_EQ(status.code, 0) << term.Dump();
  EXPECT_EQ(testing::ReadAll(D() / "OUT" / "DRIVE.TXT"), "written by WRITEAT.EXE\r\n");
  EXPECT_EQ(testing::ReadAll(C() / "SYSOP.TXT"), "sysop\r\n");
  EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
}

TEST_F(RunnerTest, AProgramOnNoDriveRunsFromADriveOfItsOwn) {
  const fs::path program = CopyProgram("tailfile.com", dir_ / "off");
  PtyTerminal term(Runner({program.string(), "x"}, C()));
  rig::ExitStatus status = term.WaitExit(testing::kDosboxTimeoutMs);
  ASSERT_TRUE(status.exited) << status.Describe() << term.Dump();
  EXPECT_EQ(status.code, 0) << term.Dump();
  // TAIL.TXT lands in the root of drive C, so the run kept the caller's current directory although
  // the program came from elsewhere.
  EXPECT_EQ(testing::ReadAll(C() / "TAIL.TXT"), " x");
}

TEST_F(RunnerTest, ASignalEndsTheRunAndLeavesNothingBehind) {
  const fs::path program = CopyProgram("hang.com", C());
  PtyTerminal term(Runner({program.string()}, C()));
  // The file shows that the DOS program itself is running, so the signal meets a run in full swing
  // and not a runner still starting.
  ASSERT_TRUE(WaitForFile(term, C() / "HANG.TXT")) << term.Dump();
  term.Signal(SIGTERM);
  rig::ExitStatus status = term.WaitExit(testing::kDosboxTimeoutMs);
  // This asks for ended and not exited: the runner has to die of the signal, so that its parent
  // sees SIGTERM and no exit code.
  ASSERT_TRUE(status.ended) << term.Dump();
  EXPECT_EQ(status.signal, SIGTERM) << status.Describe() << term.Dump();
  EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
}

TEST_F(RunnerTest, WhatKeepsARunFromStartingIsSaid) {
  const fs::path program = CopyProgram("tailfile.com", C());
  std::ofstream(C() / "notes.txt") << "no program";
  fs::create_directories(dir_ / "nodosbox");
  fs::create_directories(dir_ / "quitting");
  // This script comes first on the last case's PATH. It complains and ends without running
  // anything, so the runner has to notice the early end and quote the complaint.
  WriteScript(dir_ / "quitting" / "dosbox", "echo 'Exit to error: SDL video'; exit 1");
  struct Case {
    std::vector<std::string> words;
    fs::path cwd;
    std::vector<std::pair<std::string, std::string>> env;
    int status;
    std::string said;
  };
  // A change replaces the whole variable, so the case with drive Z names drive C again to keep the
  // program and the directory on a drive.
  const std::string drives = "C=" + C().string();
  // Status 125 marks starts the runner refuses, 127 a DOSBox that is missing or ends too soon. The
  // 126 x are one too many because the blank before the first word counts: 1 + 126 = 127.
  const Case cases[] = {
      {{}, C(), {}, 125, "bwq-dosbox: no program given"},
      {{program.string()}, dir_ / "off", {}, 125, "the current directory: "},
      {{(C() / "notes.txt").string()}, C(), {}, 125, "is no DOS program"},
      {{(C() / "none.com").string()}, C(), {}, 125, "none.com: no such file"},
      {{program.string(), "\u20ac"}, C(), {}, 125, "code page 437 lacks"},
      {{program.string(), std::string(126, 'x')}, C(), {}, 125, "DOS takes 126"},
      {{program.string()},
       C(),
       {{"BWQ_DOSBOX_CONF", (dir_ / "none.conf").string()}},
       125,
       "BWQ_DOSBOX_CONF: "},
      {{program.string()},
       C(),
       {{"BWQ_DRIVES", drives + ";Z=" + D().string()}},
       125,
       "drive Z of BWQ_DRIVES is DOSBox's own"},
      {{program.string()},
       C(),
       {{"PATH", (dir_ / "nodosbox").string()}},
       127,
       "DOSBox is not installed"},
      {{program.string()},
       C(),
       {{"PATH", (dir_ / "quitting").string() + ":/usr/bin:/bin"}},
       127,
       "DOSBox ended before the program did (DOSBox: Exit to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    PtyTerminal term(Runner(c.words, c.cwd, c.env));
    rig::ExitStatus status = term.WaitExit();
    ASSERT_TRUE(status.exited) << status.Describe() << term.Dump();
    EXPECT_EQ(status.code, c.status) << term.Dump();
    EXPECT_TRUE(term.WaitForText(c.said)) << term.Dump();
    EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace bwq
