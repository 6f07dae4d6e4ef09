// Signals: a program of the sysop's that dies by one gives the shell its
// menu back; the shell itself ended by SIGTERM or SIGHUP gives the terminal
// back intact and leaves the data files as they were.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/e2e/fault_fixture.h"

namespace bwq::testing {
namespace {

using rig::PtyTerminal;

// True when the process (not ours to reap) ends within timeout_ms; one that
// does not is killed.
bool EndsWithin(pid_t pid, int timeout_ms) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd p{fd, POLLIN, 0};
  const bool ended = poll(&p, 1, timeout_ms) == 1;
  if (!ended) syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
  close(fd);
  return ended;
}

class KilledChildTest : public FaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(KilledChildTest, MenuComesBackAndTheShellGoesOn) {
  WriteDataFiles();
  // The program leaves the terminal in raw mode without echo before it dies.
  Script('a', "stty raw -echo\nkill -" + std::to_string(GetParam()) + " $$");
  Script('b', "echo ran > \"$0.ran\"");
  PtyTerminal term(Program("bwquen35"));
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  const std::vector<std::string> before = Rows(term);
  term.Send("a");
  // The screen goes to the program and comes back as it was.
  ASSERT_TRUE(term.WaitUntil([&] { return term.AltScreenExits() >= 1; })) << term.Dump();
  ASSERT_TRUE(term.WaitUntil([&] { return term.AltScreen() && Rows(term) == before; }))
      << term.Dump();
  term.Send("b");
  EXPECT_TRUE(term.WaitUntil([&] { return fs::exists(dir_ / "PROG" / "b.ran"); })) << term.Dump();
  EXPECT_TRUE(term.WaitUntil([&] { return term.AltScreen() && Rows(term) == before; }))
      << term.Dump();
  term.Signal(SIGTERM);
  rig::ExitStatus status = term.WaitExit();
  EXPECT_EQ(status.signal, SIGTERM) << status.Describe();
  EXPECT_EQ(term.TerminalProblems(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledChildTest, ::testing::Values(SIGKILL, SIGSEGV),
                         [](const auto& param_info) {
                           return std::string(sigabbrev_np(param_info.param));
                         });

struct EndingCase {
  int signal;
  bool child_running;
  friend void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << sigabbrev_np(c.signal) << (c.child_running ? " child" : " menu");
  }
};

class EndingSignalTest : public FaultTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingSignalTest, ShellEndsByTheSignalWithTheTerminalIntact) {
  const EndingCase& c = GetParam();
  WriteDataFiles();
  // A program that waits for a line the test never types.
  Script('a', "echo $$ > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.pid\"\nread line");
  const std::string menu = ReadAll(dir_ / "BWQuen.Mnu");
  const std::string config = ReadAll(dir_ / "BWQuen.CFG");
  PtyTerminal term(Program("bwquen35"));
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  const fs::path pid_file = dir_ / "PROG" / "a.pid";
  if (c.child_running) {
    term.Send("a");
    ASSERT_TRUE(term.WaitUntil([&] { return fs::exists(pid_file); })) << term.Dump();
  }
  term.Signal(c.signal);
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.ended) << term.Dump();
  EXPECT_FALSE(status.exited) << status.Describe();
  EXPECT_EQ(status.signal, c.signal) << status.Describe();
  EXPECT_EQ(term.TerminalProblems(), "");
  EXPECT_FALSE(term.AltScreen());
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(ReadAll(dir_ / "BWQuen.Mnu"), menu);
  EXPECT_EQ(ReadAll(dir_ / "BWQuen.CFG"), config);
  if (c.child_running) {
    // The program does not outlive the shell.
    const pid_t child = std::stoi(ReadAll(pid_file));
    EXPECT_TRUE(EndsWithin(child, 5000));
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         ::testing::Values(EndingCase{SIGTERM, false}, EndingCase{SIGHUP, false},
                                           EndingCase{SIGTERM, true}, EndingCase{SIGHUP, true}),
                         [](const auto& param_info) {
                           return std::string(sigabbrev_np(param_info.param.signal)) +
                                  (param_info.param.child_running ? "_child" : "_menu");
                         });

// Started from another shell, the shell is not the session leader, so the
// kernel's hang-up at its end does not reach a program it runs: the shell
// itself must pass the ending signal on.
TEST_F(FaultTest, ProgramDoesNotOutliveAShellStartedFromAnotherShell) {
  WriteDataFiles();
  Script('a', "echo $$ > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.pid\"\nread line");
  rig::ProgramOptions options = Program("bwquen35");
  const std::string shell = options.argv.front();
  options.argv = {"/bin/sh", "-c", "\"$0\"; exec sleep 30", shell};
  PtyTerminal term(options);
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  term.Send("a");
  const fs::path pid_file = dir_ / "PROG" / "a.pid";
  ASSERT_TRUE(term.WaitUntil([&] { return fs::exists(pid_file); })) << term.Dump();
  // The shell is the only child of the outer sh.
  const std::string children = ReadAll("/proc/" + std::to_string(term.Pid()) + "/task/" +
                                       std::to_string(term.Pid()) + "/children");
  const pid_t bwquen = std::stoi(children);
  ASSERT_EQ(kill(bwquen, SIGTERM), 0);
  const pid_t child = std::stoi(ReadAll(pid_file));
  EXPECT_TRUE(EndsWithin(child, 5000));
  term.Signal(SIGKILL);
  term.WaitExit();
}

class PrintingSignalTest : public FaultTest, public ::testing::WithParamInterface<int> {};

// A signal that ends the shell while a log goes to a slow printer command
// ends the command too, before the command's input closes: it never gets to
// print the part it has as if it were the whole job.
TEST_P(PrintingSignalTest, EndsThePrinterCommandOfTheUnfinishedJob) {
  WriteDataFiles();
  std::string log;
  for (int i = 0; log.size() < (2u << 20); ++i) {
    log += "12-24-94 caller " + std::to_string(i) + " logged on at 2400 bps\r\n";
  }
  WriteAll(dir_ / "WORK" / "CALLERS.LOG", log);
  // A spooler that waits to be let go, then prints what it got once its
  // input ends.
  const fs::path spooler = dir_ / "spooler";
  WriteScript(spooler,
              "echo $$ > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.pid\"\n"
              "while [ ! -e \"$0.go\" ]; do sleep 0.05; done\n"
              "cat > \"$0.part\"\nmv \"$0.part\" \"$0.out\"");
  WriteAll(dir_ / "BWQuen.ini", "[printer]\ncommand = " + spooler.string() + "\n");
  PtyTerminal term(Program("bwquen35"));
  WaitForMainScreen(term);
  term.Send("b");
  ASSERT_TRUE(term.WaitForText("Menu of Brinwold Logs You Can View/Print")) << term.Dump();
  for (int i = 0; i < 3; ++i) term.SendKey(rig::Key::kDown);  // "Print Callers Log"
  term.SendKey(rig::Key::kEnter);
  const fs::path pid_file = spooler.string() + ".pid";
  ASSERT_TRUE(term.WaitUntil([&] { return fs::exists(pid_file) && term.HasText(" lines"); }))
      << term.Dump();
  const pid_t printer = std::stoi(ReadAll(pid_file));
  term.Signal(GetParam());
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.ended) << term.Dump();
  EXPECT_EQ(status.signal, GetParam()) << status.Describe();
  EXPECT_EQ(term.TerminalProblems(), "");
  WriteAll(spooler.string() + ".go", "");
  EXPECT_TRUE(EndsWithin(printer, 5000));
  EXPECT_FALSE(fs::exists(spooler.string() + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Signals, PrintingSignalTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM),
                         [](const auto& param_info) {
                           return std::string(sigabbrev_np(param_info.param));
                         });

}  // namespace
}  // namespace bwq::testing
