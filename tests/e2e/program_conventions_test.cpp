// What a user of terminal programs expects of all three: --help and
// --version answered on standard output without the screen and without a
// file, and a plain word on why a terminal cannot run them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/rig/pty_terminal.h"
#include "tests/support/scratch.h"

namespace bwq::testing {
namespace {

namespace fs = std::filesystem;

struct Captured {
  bool exited = false;  // false: killed when the wait ran out, or not started
  int code = -1;
  std::string out;
  std::string err;
};

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Runs a program in cwd without a terminal: a session of its own (so no
// /dev/tty), standard input from /dev/null, standard output to out_path when
// given, else captured like standard error. Waits at most timeout_ms.
Captured RunWithoutTerminal(const std::vector<std::string>& args, const fs::path& cwd,
                            const char* out_path = nullptr, int timeout_ms = 10000) {
  Captured result;
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return result;
  }
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int in = open("/dev/null", O_RDONLY);
    int out = out_path ? open(out_path, O_WRONLY) : out_pipe[1];
    if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return result;
  }
  const int64_t deadline = NowMs() + timeout_ms;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    int64_t left = deadline - NowMs();
    if (left <= 0 || poll(fds, 2, static_cast<int>(left)) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  if (open_pipes > 0) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  result.exited = open_pipes == 0 && WIFEXITED(status);
  if (result.exited) result.code = WEXITSTATUS(status);
  return result;
}

class ProgramConventionsTest : public ::testing::Test {
 protected:
  static std::string ProgramPath(const std::string& name) {
    return std::string(BWQ_PROGRAM_DIR) + "/" + name;
  }
  // The names in the scratch directory.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }
  ScratchDir scratch_{"bwq-e2e"};
  const fs::path dir_ = scratch_.path();
};

// In an empty directory, with and without a terminal: the text on standard
// output, exit code 0, no screen taken and no file made (the DOS runner
// answers them alike).
TEST_F(ProgramConventionsTest, HelpAndVersionTouchNeitherScreenNorFiles) {
  for (const std::string program : {"bwquen35", "quenmenu", "quencfg", "bwq-dosbox"}) {
    for (const std::string option : {"--help", "--version"}) {
      SCOPED_TRACE(program + " " + option);
      const bool help = option == "--help";
      Captured run = RunWithoutTerminal({ProgramPath(program), option}, dir_);
      ASSERT_TRUE(run.exited) << run.err;
      EXPECT_EQ(run.code, 0);
      EXPECT_EQ(run.err, "");
      if (help) {
        EXPECT_EQ(run.out.rfind("Usage: " + program, 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("BWQ_DRIVES"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("man " + program + "\n"), std::string::npos) << run.out;
        // The size the three screen programs need: a row short of the screen.
        if (program != "bwq-dosbox") {
          EXPECT_NE(run.out.find("(at least 80 columns and 24 lines)"), std::string::npos)
              << run.out;
        }
      } else {
        EXPECT_EQ(run.out, program + " (BWQuen) 3.50\n");
      }
      EXPECT_EQ(Names(), std::vector<std::string>{});

      rig::ProgramOptions options;
      options.argv = {ProgramPath(program), option};
      options.cwd = dir_.string();
      options.rows = 60;  // the whole text in sight
      rig::PtyTerminal term(options);
      ASSERT_TRUE(term.Started()) << term.Error();
      rig::ExitStatus status = term.WaitExit();
      ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
      EXPECT_EQ(status.code, 0);
      EXPECT_TRUE(term.HasText(help ? "Usage: " + program : program + " (BWQuen) 3.50"))
          << term.Dump();
      EXPECT_FALSE(term.AltScreenSeen()) << term.Dump();
      EXPECT_EQ(term.TerminalProblems(), "");
      EXPECT_EQ(Names(), std::vector<std::string>{});
    }
  }
}

// Text that could not be written is no success.
TEST_F(ProgramConventionsTest, HelpToAFullDiskFails) {
  Captured run = RunWithoutTerminal({ProgramPath("quenmenu"), "--help"}, dir_, "/dev/full");
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.rfind("quenmenu: cannot write to standard output: ", 0), 0u) << run.err;
}

// Only the first argument counts, and only these two spellings.
TEST_F(ProgramConventionsTest, OtherArgumentsKeepTheirMeaning) {
  for (const std::string first : {"-h", "--HELP", "/e"}) {
    SCOPED_TRACE(first);
    // Without a terminal every one of them goes on to start the program,
    // which says it needs one.
    Captured run = RunWithoutTerminal({ProgramPath("bwquen35"), first, "--help"}, dir_);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "bwquen35: needs a terminal that can show a full screen: standard input and "
              "output are not a terminal\n");
  }
}

// A terminal that cannot run a full screen is named with what it lacks; the
// program ends with exit code 1 before it takes the screen or a file.
TEST_F(ProgramConventionsTest, UnusableTerminalsAreNamedWithTheirLack) {
  struct Case {
    std::string term;  // empty: TERM is not set
    std::string reason;
  };
  const Case cases[] = {
      {"", "TERM is not set (set it to the terminal's type, for example TERM=xterm-256color)"},
      {"dumb", "TERM=dumb has no cursor addressing"},
      {"nosuchterm", "TERM=nosuchterm is unknown to terminfo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    rig::ProgramOptions options;
    options.argv = {ProgramPath("bwquen35")};
    options.cwd = dir_.string();
    options.term = c.term;
    options.cols = 200;  // the line on one row
    rig::PtyTerminal term(options);
    ASSERT_TRUE(term.Started()) << term.Error();
    rig::ExitStatus status = term.WaitExit();
    ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
    EXPECT_EQ(status.code, 1);
    std::string line = term.Row(1);
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line, "bwquen35: needs a terminal that can show a full screen: " + c.reason)
        << term.Dump();
    EXPECT_FALSE(term.AltScreenSeen());
    EXPECT_EQ(Names(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace bwq::testing
