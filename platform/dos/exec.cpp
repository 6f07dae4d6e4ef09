#include "platform/dos/exec.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos/case_fold.h"
#include "platform/dos/command_tail.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/halt.h"
#include "platform/host.h"

extern char** environ;

namespace bwq::dos {

namespace {

bool HasDirectoryPart(std::string_view name) {
  if (name.find_first_of("\\/") != std::string_view::npos) return true;
  return name.size() >= 2 && name[1] == ':';
}

bool IsRegularFile(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// DOS executables start with "MZ" (or, rarely, "ZM"); the host cannot run
// them even when they carry execute permission.
bool HasDosSignature(const std::string& host_path) {
  int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[2] = {};
  ssize_t got = read(fd, magic, sizeof magic);
  close(fd);
  return got == 2 && ((magic[0] == 'M' && magic[1] == 'Z') || (magic[0] == 'Z' && magic[1] == 'M'));
}

bool HostCanExecute(const std::string& host_path) {
  return IsRegularFile(host_path) && access(host_path.c_str(), X_OK) == 0 &&
         !HasDosSignature(host_path);
}

// A host command named by a bare word is looked for along the host's PATH,
// as a shell would, but without one.
std::string FindHostCommand(const std::string& command) {
  if (command.empty()) return {};
  if (command.find('/') != std::string::npos) return HostCanExecute(command) ? command : "";
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    std::string candidate = (dir.empty() ? "." : dir) + "/" + command;
    if (HostCanExecute(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

struct Found {
  std::string host_path;
  bool runnable = false;  // the host can execute it itself
};

std::string WithoutEnding(std::string_view name) {
  if (EndsIgnoringCase(name, ".exe") || EndsIgnoringCase(name, ".com")) {
    return std::string(name.substr(0, name.size() - 4));
  }
  return {};
}

// The first candidate the host can run wins; failing that, the file named as
// given, for the DOS runner. A name without its ending counts only as a host
// executable.
Found FindProgram(std::string_view name) {
  if (name.empty()) return {};
  struct Candidate {
    std::string path;
    bool stem;
  };
  std::vector<Candidate> candidates;
  std::string stem = WithoutEnding(name);
  std::string_view base = name;
  if (std::size_t cut = base.find_last_of("\\/:"); cut != std::string_view::npos) {
    base.remove_prefix(cut + 1);
  }
  // Stems only for a name that keeps something in front of its ending.
  bool usable_stem = !stem.empty() && base.size() > 4;
  candidates.push_back({std::string(name), false});
  if (usable_stem) candidates.push_back({stem, true});
  if (!HasDirectoryPart(name) &&
      (SameIgnoringCase(name, "quenmenu.exe") || SameIgnoringCase(name, "quencfg.exe"))) {
    std::string own = OwnExecutableDir();
    if (!own.empty()) {
      candidates.push_back({own + "/" + std::string(name), false});
      candidates.push_back({own + "/" + stem, true});
    }
  }
  Found as_given;
  for (const Candidate& c : candidates) {
    Resolved r = ResolveExisting(c.path);
    if (r.error != 0 || !IsRegularFile(r.host_path)) continue;
    if (HostCanExecute(r.host_path)) return {r.host_path, true};
    if (!c.stem && as_given.host_path.empty()) as_given.host_path = r.host_path;
  }
  return as_given;
}

// The head (host words) and the words of the command tail, which are code page 437 text and reach
// the program in UTF-8, as names do.
std::vector<std::string> Concat(std::vector<std::string> head,
                                const std::vector<std::string>& words) {
  for (const std::string& word : words) head.push_back(Cp437ToUtf8(word));
  return head;
}

std::vector<std::string> PlanWords(std::string_view program, const std::vector<std::string>& words,
                                   bool batch, int depth);

// The command of BWQ_DOS_RUNNER (its first word found along the host's PATH)
// with the file and the words of the tail; empty without one.
std::vector<std::string> ThroughDosRunner(const std::string& file,
                                          const std::vector<std::string>& words) {
  const char* runner = std::getenv("BWQ_DOS_RUNNER");
  if (!runner || !*runner) return {};
  std::vector<std::string> runner_words = SplitCommandTail(runner);
  if (runner_words.empty()) return {};
  runner_words[0] = FindHostCommand(runner_words[0]);
  if (runner_words[0].empty()) return {};
  runner_words.push_back(file);
  return Concat(std::move(runner_words), words);
}

// A batch file is DOS's when its name ends in ".bat" and it does not start
// with "#!" as a host script does.
bool IsDosBatch(const std::string& host_path) {
  if (!EndsIgnoringCase(host_path, ".bat")) return false;
  int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char first[2] = {};
  ssize_t got = read(fd, first, sizeof first);
  close(fd);
  return !(got == 2 && first[0] == '#' && first[1] == '!');
}

// A batch file through the DOS runner when it is DOS's and there is one,
// else through the host's interpreter.
std::vector<std::string> PlanBatch(const std::string& interpreter, const std::string& file,
                                   const std::vector<std::string>& words) {
  if (IsDosBatch(file)) {
    std::vector<std::string> dos = ThroughDosRunner(file, words);
    if (!dos.empty()) return dos;
  }
  if (interpreter.empty()) return {};
  return Concat({interpreter, file}, words);
}

// The host interpreter knows nothing of "/C": "/C file.bat words" runs the
// batch file, "/C program words" runs the program, both without a shell
// command line.
std::vector<std::string> PlanInterpreterCommand(const std::string& interpreter,
                                                const std::vector<std::string>& words, int depth) {
  if (words.empty() || !SameIgnoringCase(words[0], "/c")) return Concat({interpreter}, words);
  if (words.size() < 2) return {};
  const std::string& command = words[1];
  std::vector<std::string> rest(words.begin() + 2, words.end());
  if (EndsIgnoringCase(command, ".bat")) {
    Resolved r = ResolveExisting(command);
    if (r.error != 0 || !IsRegularFile(r.host_path)) return {};
    return PlanBatch(interpreter, r.host_path, rest);
  }
  return PlanWords(command, rest, false, depth + 1);
}

std::vector<std::string> PlanWords(std::string_view program, const std::vector<std::string>& words,
                                   bool batch, int depth) {
  if (depth > 2) return {};
  if (batch || EndsIgnoringCase(program, ".bat")) {
    Resolved r = ResolveExisting(program);
    if (r.error != 0 || !IsRegularFile(r.host_path)) return {};
    return PlanBatch(HostCommandInterpreter(), r.host_path, words);
  }
  Found found = FindProgram(program);
  if (found.host_path.empty()) return {};
  if (!found.runnable) return ThroughDosRunner(found.host_path, words);
  std::string interpreter = HostCommandInterpreter();
  if (!interpreter.empty() && SameFile(found.host_path, interpreter)) {
    return PlanInterpreterCommand(found.host_path, words, depth);
  }
  return Concat({found.host_path}, words);
}

// The shell's terminal (/dev/tty), and whether the shell is in the
// foreground there.
class ForegroundTerminal {
 public:
  ForegroundTerminal() {
    tty_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty_ >= 0 && tcgetpgrp(tty_) == getpgrp()) fd_ = tty_;
  }
  ~ForegroundTerminal() {
    if (tty_ >= 0) close(tty_);
  }
  ForegroundTerminal(const ForegroundTerminal&) = delete;
  ForegroundTerminal& operator=(const ForegroundTerminal&) = delete;
  // -1 unless the shell is in the foreground.
  int fd() const { return fd_; }
  // -1 when there is no terminal.
  int tty() const { return tty_; }

 private:
  int tty_ = -1;
  int fd_ = -1;
};

// The shell's signal dispositions for the time of a run.
class RunSignals {
 public:
  RunSignals() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &ignore, &saved_[i]);
  }
  ~RunSignals() {
    for (std::size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;

 private:
  // Ctrl-C and Ctrl-\ belong to the child; the terminal changes of the
  // foreground group must not stop the shell.
  static constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTTOU, SIGTTIN};
  static constexpr std::size_t kCount = sizeof kSignals / sizeof kSignals[0];
  struct sigaction saved_[kCount];
};

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The shell's environment for a program it starts, with BWQ_DRIVES giving
// the drive mapping in effect ([drives] of the settings file included), so
// that a DOS runner mounts the same drives.
std::vector<std::string> ChildEnvironment() {
  std::string table;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> root = DriveRoot(letter);
    if (!root) continue;
    if (!table.empty()) table += ';';
    table += std::string(1, letter) + "=" + *root;
  }
  std::vector<std::string> env;
  constexpr std::string_view kDrives = "BWQ_DRIVES=";
  for (char** e = environ; *e; ++e) {
    if (table.empty() || std::string_view(*e).substr(0, kDrives.size()) != kDrives) {
      env.emplace_back(*e);
    }
  }
  if (!table.empty()) env.push_back(std::string(kDrives) + table);
  return env;
}

std::vector<char*> NullTerminated(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In a child just forked, where only async-signal-safe calls may be made:
// gives every signal back its default action, unblocks them all and runs
// argv[0] with argv (ending in a null pointer) and the environment envp
// (the process's own when null). When that fails, writes its errno to
// report_fd and ends with 127.
[[noreturn]] void ExecInChild(char* const* argv, int report_fd, char* const* envp) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(argv[0], argv, envp ? envp : environ);
  int err = errno;
  ssize_t ignored = write(report_fd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// In the parent, with the other end of report_fd closed: waits for the
// child's report and closes report_fd. True when the program runs; false,
// with the errno of its start in err, when it could not be started.
bool ChildStarted(int report_fd, int& err) {
  err = 0;
  ssize_t got;
  do {
    got = read(report_fd, &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  close(report_fd);
  // The report closes unwritten when execve succeeds.
  return got <= 0;
}

// Starts argv[0] with argv and waits for it. -1 when it could not be started.
int SpawnAndWait(const std::vector<std::string>& args) {
  RunSignals signals;
  ForegroundTerminal terminal;
  ChildStart start;
  start.argv = args;
  start.env = ChildEnvironment();
  start.foreground_tty = terminal.fd();
  // The program runs on the terminal, as the shell does, whatever the
  // shell's own standard streams were redirected to.
  start.in = start.out = start.err = terminal.tty();
  start.born = [](int child) { SetForegroundChild(child); };
  int child_error = 0;
  const int pid = StartChild(start, child_error);
  if (pid < 0) return -1;
  const int tty = terminal.fd();
  const bool started = child_error == 0;

  int status = 0;
  int code = -1;
  for (;;) {
    pid_t r = waitpid(pid, &status, WUNTRACED);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFSTOPPED(status)) {
      // There is no job control in here: a child stopped by Ctrl-Z would
      // leave the shell waiting for ever, so it is sent on at once.
      kill(pid, SIGCONT);
      continue;
    }
    code = ExitCode(status);
    break;
  }
  SetForegroundChild(0);
  if (tty >= 0) tcsetpgrp(tty, getpgrp());
  return started ? code : -1;
}

// The pause while the terminal is still handed over: the line goes below
// the program's output on the terminal and into the shell's screen memory at
// the console cursor (where a display without a terminal shows it), and one
// key press ends it.
void PauseWhileSuspended(HandedOver& terminal, std::string_view line) {
  crt::Write(line);
  terminal.Write(Cp437ToUtf8(line), crt::TextAttr());
  terminal.ReadKey();
  // Whatever the terminal shows next starts on a line of its own.
  terminal.Write("\r\n");
}

}  // namespace

std::string HostCommandInterpreter() {
  const char* shell = std::getenv("SHELL");
  if (shell && *shell && HostCanExecute(shell)) return shell;
  if (HostCanExecute("/bin/sh")) return "/bin/sh";
  return {};
}

std::string OwnExecutableDir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> PlanLaunch(std::string_view program, std::string_view tail, bool batch) {
  return PlanWords(program, SplitCommandTail(tail), batch, 0);
}

int StartChild(const ChildStart& start, int& start_error) {
  start_error = 0;
  std::vector<char*> argv = NullTerminated(start.argv);
  std::vector<char*> envp;
  if (!start.env.empty()) envp = NullTerminated(start.env);
  // The child reports a failed execve through this pipe; a successful one
  // closes it unseen (close-on-exec).
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    start_error = errno;
    return -1;
  }
  const int tty = start.foreground_tty;
  pid_t pid = fork();
  if (pid < 0) {
    start_error = errno;
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to execve.
    close(report[0]);
    if (start.own_session) setsid();
    if (tty >= 0) {
      setpgid(0, 0);
      tcsetpgrp(tty, getpid());  // SIGTTOU is ignored by the caller
    }
    if (start.in >= 0) dup2(start.in, STDIN_FILENO);
    if (start.out >= 0) dup2(start.out, STDOUT_FILENO);
    if (start.err >= 0) dup2(start.err, STDERR_FILENO);
    ExecInChild(argv.data(), report[1], envp.empty() ? nullptr : envp.data());
  }
  close(report[1]);
  if (tty >= 0) {
    // Both sides set the group, so neither depends on who runs first.
    setpgid(pid, pid);
    tcsetpgrp(tty, pid);
  }
  if (start.born) start.born(pid);
  ChildStarted(report[0], start_error);
  return pid;
}

void PauseForKey(std::string_view pause_line) {
  crt::Write(pause_line);
  host::ReadKey();
}

int Exec(std::string_view program, std::string_view tail) {
  return ExecWith(program, tail, {});
}

int ExecWith(std::string_view program, std::string_view tail, const ExecOptions& options) {
  // A copy: the hook may install other parts while it runs.
  const ExecHook hook = host::Parts().start_program;
  std::vector<std::string> args;
  if (!hook) {
    args = PlanLaunch(program, tail, options.batch);
    if (args.empty()) {
      // Nothing to hand the terminal over for: the shell's window stays.
      if (options.pause_after) PauseForKey(options.pause_line);
      return -1;
    }
  }
  // What may happen to the directories while the program runs is not ours to know.
  KeepCurrentDirectory(false);
  host::Flush();
  std::unique_ptr<HandedOver> terminal = host::CurrentDevice().Suspend();
  terminal->Clear();
  int code = hook ? hook(program, tail, options) : SpawnAndWait(args);
  if (options.pause_after) PauseWhileSuspended(*terminal, options.pause_line);
  return code;  // the terminal comes back as terminal goes
}

std::string FindOnPath(const std::string& command) {
  return FindHostCommand(command);
}

}  // namespace bwq::dos
