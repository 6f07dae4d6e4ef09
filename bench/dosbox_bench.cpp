// A DOS program's run through bwq-dosbox beside the same run in a bare
// DOSBox (dosbox -c "mount c DIR" -c c: -c "tailfile.com x" -c exit), both
// headless: from the start to the program's first file (its first
// instructions write it) and to the end of the run, medians of several runs
// taken in turn. The goal is a runner within 1.2 times the bare DOSBox.
//
//   dosbox_bench [RUNS]
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/exec.h"

// Times two ways of running the same DOS program and prints them side by side with their ratios.
// main prepares a scratch drive and two environments, then hands each command line to TimeRun,
// which spawns it, polls for its output file and its exit, and fills a Timing. Each measured round
// runs the bare command and then the runner one, and a failed run ends the benchmark without a
// table. The collected times go through Median only after the scratch directory is gone.
extern char** environ;

namespace {

namespace fs = std::filesystem;

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The cast widens the seconds before the multiplication: 2 s and 5 ns give 2000000005. Only
  // differences between two readings mean anything.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Sorts its own copy and takes index size / 2: the fifth of 9 values, the upper middle one of 4.
// The list must not be empty, which main ensures by doing at least one run.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times count from just before the spawn; -1 means not reached yet. TimeRun looks for the file
// only while first_file_ms is negative, so each measured round starts with a fresh pair.
struct Timing {
  double first_file_ms = -1;
  double done_ms = -1;
};

// Runs args in cwd with env and waits, looking for `file` meanwhile.
bool TimeRun(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const fs::path& cwd, const fs::path& file, Timing& t) {
  std::error_code ignored;
  // A file left by the previous run would otherwise be found at once and taken for this run's
  // output.
  fs::remove(file, ignored);
  std::vector<char*> argv, envp;
  // The arrays only borrow the characters of args and env, and posix_spawn needs both to end in a
  // null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Read before the spawn, so creating the process counts towards both times.
  const int64_t start = MonotonicNs();
  pid_t pid = 0;
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return false;
  int status = 0;
  for (;;) {
    struct stat st;
    if (t.first_file_ms < 0 && stat(file.c_str(), &st) == 0) {
      t.first_file_ms = static_cast<double>(MonotonicNs() - start) / 1e6;
    }
    // WNOHANG keeps the loop polling, so the file can be noticed while the program still runs.
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return false;
    timespec pause = {0, 200000};  // a fifth of a millisecond between looks
    nanosleep(&pause, nullptr);
  }
  t.done_ms = static_cast<double>(MonotonicNs() - start) / 1e6;
  // The file can appear between the last look and the exit; it is then given the time of the end.
  if (t.first_file_ms < 0 && fs::exists(file)) t.first_file_ms = t.done_ms;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && t.first_file_ms >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number makes atoi return 0, which is raised to 1 run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string dosbox = bwq::dos::FindOnPath("dosbox");
  const fs::path program = fs::path(BWQ_DOS_PROGRAMS_DIR) / "tailfile.com";
  const std::string runner = std::string(BWQ_PROGRAM_DIR) + "/bwq-dosbox";
  if (dosbox.empty() || !fs::exists(program) || !fs::exists(runner)) {
    std::fprintf(stderr,
                 "dosbox_bench needs dosbox along PATH, bwq-dosbox and the DOS test programs "
                 "(scripts/setup, then build the tests)\n");
    return 1;
  }
  char pattern[] = "/tmp/bwq-dosbox-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  const fs::path drive = dir / "c";
  for (const char* d : {"c", "tmp", "home"}) fs::create_directories(dir / d);
  fs::copy_file(program, drive / "tailfile.com");
  const fs::path tail = drive / "TAIL.TXT";

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    // These match as prefixes: "HOME=" drops just that variable, while "BWQ_", without an equals
    // sign, drops every variable whose name starts so.
    const char* const dropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=", "TMPDIR=", "BWQ_"};
    if (std::none_of(std::begin(dropped), std::end(dropped),
                     [&](const char* d) { return v.rfind(d, 0) == 0; })) {
      env.push_back(v);
    }
  }
  env.push_back("HOME=" + (dir / "home").string());
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  // Copied before the additions, so the bare DOSBox sees neither TMPDIR nor BWQ_DRIVES.
  std::vector<std::string> runner_env = env;
  runner_env.push_back("TMPDIR=" + (dir / "tmp").string());
  runner_env.push_back("BWQ_DRIVES=C=" + drive.string());

  // No shell parses these arguments, so the quotes around the drive's path reach DOSBox itself.
  const std::vector<std::string> bare = {
      dosbox, "-c",  "mount c \"" + drive.string() + "\"", "-c", "c:", "-c", "tailfile.com x",
      "-c",   "exit"};
  const std::vector<std::string> through = {runner, (drive / "tailfile.com").string(), "x"};

  // One run of each first, unmeasured: DOSBox writes its default settings
  // into HOME on its very first start.
  Timing warm;
  if (!TimeRun(bare, env, drive, tail, warm) || !TimeRun(through, runner_env, drive, tail, warm)) {
    std::fprintf(stderr, "a run failed\n");
    fs::remove_all(dir);
    return 1;
  }
  std::vector<double> bare_first, bare_done, runner_first, runner_done;
  for (int i = 0; i < runs; ++i) {
    Timing b, r;
    if (!TimeRun(bare, env, drive, tail, b) || !TimeRun(through, runner_env, drive, tail, r)) {
      std::fprintf(stderr, "run %d failed\n", i);
      fs::remove_all(dir);
      return 1;
    }
    bare_first.push_back(b.first_file_ms);
    bare_done.push_back(b.done_ms);
    runner_first.push_back(r.first_file_ms);
    runner_done.push_back(r.done_ms);
  }
  fs::remove_all(dir);

  const double bf = Median(bare_first), bd = Median(bare_done);
  const double rf = Median(runner_first), rd = Median(runner_done);
  std::printf("dosbox_bench: TAILFILE.COM, %d runs each, headless, medians\n\n", runs);
  std::printf("| run                                   | to its file (ms) | to the end (ms) |\n");
  std::printf("|---------------------------------------|-----------------:|----------------:|\n");
  std::printf("| dosbox -c mount -c c: -c prog -c exit | %16.0f | %15.0f |\n", bf, bd);
  std::printf("| bwq-dosbox prog                       | %16.0f | %15.0f |\n", rf, rd);
  // Runner over bare, so 1200 ms against 1000 ms prints 1.20x. The goal below is only printed; the
  // exit code does not depend on it.
  std::printf("| bwq-dosbox / bare dosbox              | %15.2fx | %14.2fx |\n", rf / bf, rd / bd);
  std::printf("\ngoal: bwq-dosbox within 1.20x the bare DOSBox\n");
  return 0;
}
