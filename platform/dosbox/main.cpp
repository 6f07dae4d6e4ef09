// bwq-dosbox PROGRAM [WORD...]: runs a DOS program in DOSBox with the drives
// of BWQ_DRIVES, in the DOS directory of the current directory, and ends
// with the program's exit code (runner.h has the plan of a run).
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/exec.h"
#include "platform/dosbox/runner.h"
#include "platform/usage.h"

namespace {

namespace fs = std::filesystem;
using bwq::dosbox::kDosboxFailed;
using bwq::dosbox::kRunnerFailed;

constexpr const char* kUsage =
    "Usage: bwq-dosbox PROGRAM [WORD...]\n"
    "       bwq-dosbox --help | --version\n"
    "\n"
    "Runs a DOS program (.COM, .EXE or a DOS batch file .BAT) in DOSBox, as the\n"
    "DOS runner of bwquen35 (BWQ_DOS_RUNNER=bwq-dosbox): every drive of\n"
    "BWQ_DRIVES is mounted, the program starts in the DOS directory of the\n"
    "current directory with the words as its command tail (code page 437), and\n"
    "its exit code is this program's exit status. Without a display (DISPLAY\n"
    "and WAYLAND_DISPLAY unset) DOSBox runs with no window and no sound.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Exit status: the program's exit code (0-255); 125 when nothing could be\n"
    "started (said on standard error); 127 when DOSBox is missing, could not\n"
    "start, or ended before the program did.\n"
    "\n"
    "Environment:\n"
    "  BWQ_DRIVES       DOS drive letters on host directories, e.g. 'C=/srv/bbs'\n"
    "  BWQ_DOSBOX_CONF  a DOSBox configuration file read after the runner's own\n"
    "  TMPDIR           where the runner keeps its files for the run\n"
    "\n"
    "The manual: man bwq-dosbox\n";

volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_signals = 0;
volatile pid_t g_child = 0;

// Ending signals go on to DOSBox, which ends; a second one ends it for
// sure. The runner removes its files and then ends by the first one.
void OnSignal(int sig) {
  if (!g_signal) g_signal = sig;
  g_signals = g_signals + 1;
  if (g_child > 0) kill(g_child, g_signals > 1 ? SIGKILL : sig);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

int Fail(int status, const std::string& what) {
  std::fprintf(stderr, "bwq-dosbox: %s\n", bwq::VisibleUtf8(what).c_str());
  return status;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The last line DOSBox wrote that says something, for the message of a run
// that did not get to its end.
std::string LastWords(const std::string& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) last = line;
  }
  return last;
}

// The runner's directory under TMPDIR, gone with everything in it at the end.
class WorkDir {
 public:
  WorkDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bwq-dosbox.XXXXXX";
    if (mkdtemp(pattern.data())) path_ = RealPath(pattern);
    error_ = errno;
  }
  ~WorkDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::string& path() const { return path_; }
  int error() const { return error_; }

 private:
  std::string path_;
  int error_ = 0;
};

// Starts DOSBox with its output in log and waits for it; false when it could
// not be started (err then says why). The ending signals are blocked on the
// way in and stay so until the child is known.
bool RunDosbox(const std::vector<std::string>& args, const std::string& log, int& err) {
  int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || in < 0) {
    err = errno;
    return false;
  }
  bwq::dos::ChildStart start;
  start.argv = args;
  start.in = in;
  start.out = start.err = out;
  sigset_t ending = EndingSignals();
  start.born = [&](int child) {
    g_child = child;
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
  };
  const int pid = bwq::dos::StartChild(start, err);
  close(out);
  close(in);
  if (pid < 0) return false;
  const bool started = err == 0;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  g_child = 0;
  return started;
}

int Run(int argc, char** argv) {
  if (argc < 2) return Fail(kRunnerFailed, "no program given; bwq-dosbox --help tells more");
  const std::string dosbox = bwq::dos::FindOnPath("dosbox");
  if (dosbox.empty()) {
    return Fail(kDosboxFailed,
                "DOSBox is not installed: no dosbox along PATH (Debian's package is dosbox)");
  }
  const char* user_conf = std::getenv("BWQ_DOSBOX_CONF");
  if (user_conf && *user_conf && access(user_conf, R_OK) != 0) {
    return Fail(kRunnerFailed,
                std::string("BWQ_DOSBOX_CONF: ") + user_conf + ": " + std::strerror(errno));
  }
  bwq::dosbox::Request request;
  request.program = RealPath(argv[1]);
  struct stat st;
  if (request.program.empty() || stat(request.program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Fail(kRunnerFailed, std::string(argv[1]) + ": no such file");
  }
  request.words.assign(argv + 2, argv + argc);
  request.cwd = RealPath(".");
  request.headless = !HasDisplay();

  WorkDir work;
  if (work.path().empty()) {
    return Fail(kRunnerFailed,
                std::string("cannot make its directory: ") + std::strerror(work.error()));
  }
  request.work_dir = work.path();
  const bwq::dosbox::Plan plan = bwq::dosbox::MakePlan(request);
  if (!plan.error.empty()) return Fail(kRunnerFailed, plan.error);
  const std::string config = work.path() + "/" + bwq::dosbox::kConfigName;
  if (!WriteFile(config, plan.config) ||
      !WriteFile(work.path() + "/" + bwq::dosbox::kBatchName, plan.batch)) {
    return Fail(kRunnerFailed, "cannot write its files in " + work.path());
  }
  if (request.headless) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  std::vector<std::string> args = {dosbox, "-conf", config};
  if (user_conf && *user_conf) args.insert(args.end(), {"-conf", user_conf});
  args.insert(args.end(), {"-c", plan.start});

  const std::string log = work.path() + "/" + bwq::dosbox::kLogName;
  int err = 0;
  if (!RunDosbox(args, log, err)) {
    return Fail(kDosboxFailed, dosbox + " could not be started: " + std::strerror(err));
  }
  if (g_signal) return kDosboxFailed;  // main ends by the signal
  std::optional<int> code = bwq::dosbox::ReadExitCode(work.path());
  if (!code) {
    std::string last = LastWords(log);
    return Fail(kDosboxFailed, "DOSBox ended before the program did" +
                                   (last.empty() ? std::string() : " (DOSBox: " + last + ")"));
  }
  return *code;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto code = bwq::AnswerHelpOrVersion(argc, argv, "bwq-dosbox", kUsage)) return *code;
  // The ending signals wait until DOSBox runs, so that the files are
  // always removed.
  sigset_t ending = EndingSignals();
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kEndingSignals) sigaction(sig, &action, nullptr);

  const int status = Run(argc, argv);
  // A signal that came while nothing ran is taken here, after the files
  // have gone with the work directory.
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
  if (g_signal) {
    const int sig = g_signal;
    signal(sig, SIG_DFL);
    raise(sig);
  }
  return status;
}
