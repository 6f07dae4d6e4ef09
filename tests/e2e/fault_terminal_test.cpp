// The terminal comes back intact however a program ends: by any signal
// whose default action ends it, also at the pause after a started program,
// where a key is read on the handed-over terminal. Ctrl-L draws a screen
// that something else wrote over again, and the modes a started program
// leaves on are reset when the shell takes the terminal back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/fault_fixture.h"

namespace bwq::testing {
namespace {

using rig::PtyTerminal;

void ExpectEndedBy(PtyTerminal& term, int signal) {
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.ended) << term.Dump();
  EXPECT_FALSE(status.exited) << status.Describe();
  EXPECT_EQ(status.signal, signal) << status.Describe();
  EXPECT_EQ(term.TerminalProblems(), "");
}

class TerminalFaultTest : public FaultTest {
 protected:
  // The first entry pauses after its program.
  void PauseAfterFirstEntry() {
    std::string menu = ReadAll(dir_ / "BWQuen.Mnu");
    MenuItemRecord first;
    std::copy_n(menu.begin(), MenuItemRecord::kSize, first.bytes.begin());
    first.SetPauseAfter(true);
    menu.replace(0, MenuItemRecord::kSize, RecordBytes(first));
    WriteAll(dir_ / "BWQuen.Mnu", menu);
  }
  // Writes bytes to the terminal from outside the program, as a background
  // job would.
  static void WriteBehindItsBack(const PtyTerminal& term, const std::string& bytes) {
    const int fd = open(term.DeviceName().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << term.DeviceName();
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
};

struct PauseCase {
  const char* name;
  const char* keys;  // typed at the pause; empty: the signal is sent
  int signal;
  friend void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }
};

class PauseSignalTest : public TerminalFaultTest,
                        public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseSignalTest, EndsTheShellWithTheTerminalsModesBack) {
  const PauseCase& c = GetParam();
  WriteDataFiles();
  PauseAfterFirstEntry();
  Script('a', "echo hi");
  PtyTerminal term(Program("bwquen35"));
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  term.Send("a");
  ASSERT_TRUE(term.WaitUntil([&] {
    return !term.AltScreen() && term.HasText(" <<< Press Any key To Continue >>> ");
  })) << term.Dump();
  // The key is read with line mode and echo off.
  ASSERT_TRUE(term.WaitUntil([&] { return !term.EchoAndCanonical(); })) << term.Dump();
  if (*c.keys) {
    term.Send(c.keys);
  } else {
    term.Signal(c.signal);
  }
  ExpectEndedBy(term, c.signal);
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseSignalTest,
                         ::testing::Values(PauseCase{"CtrlC", "\x03", SIGINT},
                                           PauseCase{"CtrlBackslash", "\x1c", SIGQUIT},
                                           PauseCase{"TERM", "", SIGTERM},
                                           PauseCase{"HUP", "", SIGHUP}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct MenuCase {
  const char* program;
  int signal;
  friend void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.program << " " << sigabbrev_np(c.signal);
  }
};

class MenuSignalTest : public TerminalFaultTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuSignalTest, EndsByTheSignalWithTheTerminalIntact) {
  const MenuCase& c = GetParam();
  WriteDataFiles();
  const std::string program = c.program;
  PtyTerminal term(Program(c.program));
  if (program == "bwquen35") {
    WaitForMainScreen(term);
    OpenYourPrgs(term);
  } else {
    ASSERT_TRUE(term.Started()) << term.Error();
    const char* prompt = program == "quenmenu" ? "Menu Item : 1 of 15" : "<N> Sysops Name: ";
    ASSERT_TRUE(term.WaitForText(prompt)) << term.Dump();
    ASSERT_TRUE(term.WaitForText("Command ==> ")) << term.Dump();
  }
  ASSERT_TRUE(term.AltScreen());
  term.Signal(c.signal);
  ExpectEndedBy(term, c.signal);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, MenuSignalTest,
    ::testing::Values(MenuCase{"bwquen35", SIGUSR1}, MenuCase{"quenmenu", SIGUSR1},
                      MenuCase{"quencfg", SIGUSR1}, MenuCase{"bwquen35", SIGUSR2},
                      MenuCase{"bwquen35", SIGALRM}, MenuCase{"bwquen35", SIGPIPE},
                      MenuCase{"bwquen35", SIGXCPU}, MenuCase{"bwquen35", SIGVTALRM},
                      MenuCase{"bwquen35", SIGPROF}),
    [](const auto& param_info) {
      return std::string(param_info.param.program) + "_" + sigabbrev_np(param_info.param.signal);
    });

struct StoppedCase {
  const char* name;
  bool by_ctrl_s;  // else stopped from outside, as a terminal may stop it
  int signal;
  friend void PrintTo(const StoppedCase& c, std::ostream* os) { *os << c.name; }
};

class StoppedOutputTest : public TerminalFaultTest,
                          public ::testing::WithParamInterface<StoppedCase> {};

// Ctrl-S is a key like any other: the screen goes on being drawn. Output
// stopped all the same (by whoever else holds the terminal) does not keep
// an ending signal from ending the shell within a second, its modes back.
TEST_P(StoppedOutputTest, EndsTheShellWithinASecond) {
  const StoppedCase& c = GetParam();
  WriteDataFiles();
  PtyTerminal term(Program("bwquen35"));
  WaitForMainScreen(term);
  if (c.by_ctrl_s) {
    term.Send("\x13");
    OpenYourPrgs(term);
    if (HasFatalFailure()) return;
    term.Send("\x1b[B\x1b[B");
  } else {
    const int fd = open(term.DeviceName().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << term.DeviceName();
    ASSERT_EQ(tcflow(fd, TCOOFF), 0);
    close(fd);
    // The menu the shell now draws stays in its write.
    term.Send("r");
  }
  term.Signal(c.signal);
  rig::ExitStatus status = term.WaitExit(1000);
  ASSERT_TRUE(status.ended) << term.Dump();
  EXPECT_EQ(status.signal, c.signal) << status.Describe();
  EXPECT_TRUE(term.EchoAndCanonical());
  if (c.by_ctrl_s) {
    EXPECT_EQ(term.TerminalProblems(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Output, StoppedOutputTest,
                         ::testing::Values(StoppedCase{"CtrlS_TERM", true, SIGTERM},
                                           StoppedCase{"CtrlS_HUP", true, SIGHUP},
                                           StoppedCase{"CtrlS_INT", true, SIGINT},
                                           StoppedCase{"Stopped_TERM", false, SIGTERM},
                                           StoppedCase{"Stopped_INT", false, SIGINT}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class RepaintTest : public TerminalFaultTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RepaintTest, CtrlLDrawsAScreenWrittenOverAgain) {
  WriteDataFiles();
  const std::string program = GetParam();
  PtyTerminal term(Program(GetParam()));
  if (program == "bwquen35") {
    WaitForMainScreen(term);
    OpenYourPrgs(term);
  } else {
    ASSERT_TRUE(term.Started()) << term.Error();
    ASSERT_TRUE(term.WaitForText("Menu Item : 1 of 15")) << term.Dump();
    ASSERT_TRUE(term.WaitForText("Command ==> ")) << term.Dump();
    // The screen is drawn top down: complete once the main window's lowest
    // corner is there (the backdrop below was drawn before).
    ASSERT_TRUE(term.WaitUntil([&] { return term.Row(22).find("\u2518") != std::string::npos; }))
        << term.Dump();
  }
  const std::vector<std::string> before = Rows(term);
  WriteBehindItsBack(term, "\x1b[2;1HBGWRITE\x1b[12;30H\x1b[2K");
  ASSERT_TRUE(term.WaitForText("BGWRITE")) << term.Dump();
  term.Send("\x0c");
  EXPECT_TRUE(term.WaitUntil([&] { return Rows(term) == before; })) << term.Dump();
  term.Signal(SIGTERM);
  ExpectEndedBy(term, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Programs, RepaintTest, ::testing::Values("bwquen35", "quenmenu"));

class ModesLeftOnTest : public TerminalFaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ModesLeftOnTest, AreResetWhenTheShellComesBack) {
  const bool mouse = GetParam();
  if (!mouse) env_.emplace_back("NO_MOUSE", "1");
  WriteDataFiles();
  // Reporting of all mouse motion (SGR form) and bracketed paste, then a
  // line to end.
  Script('a', "printf '\\033[?1003h\\033[?1006h\\033[?2004h'\nread line");
  PtyTerminal term(Program("bwquen35"));
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  const std::vector<std::string> before = Rows(term);
  term.Send("a");
  ASSERT_TRUE(term.WaitUntil([&] {
    return !term.AltScreen() && term.Mouse() == PtyTerminal::MouseMode::kMove &&
           term.BracketedPaste();
  })) << term.Dump();
  term.Send("\r");
  ASSERT_TRUE(term.WaitUntil([&] { return term.AltScreen() && Rows(term) == before; }))
      << term.Dump();
  // The shell's own mouse reporting (buttons only) is back, or none.
  EXPECT_EQ(term.Mouse(), mouse ? PtyTerminal::MouseMode::kClick : PtyTerminal::MouseMode::kNone);
  EXPECT_FALSE(term.BracketedPaste());
  term.Signal(SIGTERM);
  ExpectEndedBy(term, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Mouse, ModesLeftOnTest, ::testing::Bool(), [](const auto& param_info) {
  return param_info.param ? "Shell" : "NoMouse";
});

// A recorded stream of random keys that once left the terminal broken:
// Ctrl-S early on with no Ctrl-Q until the end, Ctrl-\ and Ctrl-Z among
// keys, mouse reports and pastes, sent 16 bytes every 30 ms into the shell on
// the demo board as a sysop's terminal would send them.
TEST_F(TerminalFaultTest, RandomInputLeavesTheTerminalIntact) {
  const fs::path drive_c = dir_ / "c";
  const std::string make = "'" + std::string(BWQ_SOURCE_DIR) + "/scripts/demo-board' '" +
                           drive_c.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  // A program started by the keys reads a line and ends: random keys never
  // reach a command interpreter.
  WriteScript(dir_ / "prompt", "read line");
  rig::ProgramOptions options;
  options.argv = {std::string(BWQ_PROGRAM_DIR) + "/bwquen35"};
  options.cwd = (drive_c / "bw").string();
  options.env = {{"SHELL", (dir_ / "prompt").string()}};
  const std::string stream =
      ReadAll(fs::path(BWQ_SOURCE_DIR) / "tests/fixtures/random-input-terminal-left-broken.bin");
  ASSERT_FALSE(stream.empty());
  PtyTerminal term(options);
  WaitForMainScreen(term);
  rig::ExitStatus status;
  for (std::size_t at = 0; at < stream.size() && !status.ended; at += 16) {
    term.Send(std::string_view(stream).substr(at, 16));
    // The output is read meanwhile, as a terminal reads it.
    status = term.WaitExit(30);
  }
  if (!status.ended) {
    term.Signal(SIGTERM);
    status = term.WaitExit(1000);
  }
  ASSERT_TRUE(status.ended) << term.Dump();
  EXPECT_EQ(term.TerminalProblems(), "") << status.Describe() << "\n" << term.Dump();
}

}  // namespace
}  // namespace bwq::testing
