// Figures for the shell: how long start-up takes to reach the main screen,
// and what the shell costs while its main bar waits with the clock running
// (CPU time, wake-ups and bytes sent to the terminal per minute, resident
// memory). The same idle figures are taken for Debian's `dialog --menu`
// when it is installed, as a yardstick.
//
//   shell_bench [seconds]   (idle measuring window, 20 by default)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_pty.h"
#include "common/records.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/paths.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "shell/shell_state.h"
#include "tests/support/fake_dos_clock.h"
#include "tests/support/headless_host.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Lays out the least the shell is given to start on: a menu file of 15 default records of 147
// bytes (2205 in all) and one 228-byte configuration record. Both streams close on return, so the
// files are complete before a caller starts the shell. The caller removes the directory.
fs::path MakeBoard() {
  std::string pattern = (fs::temp_directory_path() / "bwq-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::exit(1);
  fs::path root = pattern;
  fs::create_directories(root / "bw");
  std::ofstream mnu(root / "bw" / "Bwquen.Mnu", std::ios::binary);
  bwq::MenuItemRecord item = bwq::DefaultMenuItem();
  for (int i = 0; i < 15; ++i) mnu.write(reinterpret_cast<const char*>(item.bytes.data()), 147);
  std::ofstream cfg(root / "bw" / "BWQuen.CFG", std::ios::binary);
  bwq::ConfigRecord config = bwq::DefaultConfig();
  cfg.write(reinterpret_cast<const char*>(config.bytes.data()), 228);
  return root;
}

// Start-up inside this process on the headless device: everything up to the
// main bar waiting for its first key (no data file is missing, so no pause).
double HeadlessStartUpUs(const fs::path& root, int runs) {
  std::vector<double> us;
  fs::path cwd = fs::current_path();
  bwq::dos::SetDriveTable("C=" + root.string());
  for (int i = 0; i < runs; ++i) {
    bwq::HeadlessHost host;
    bwq::dos::FakeDosClock clock({1991, 3, 5, 2}, {9, 5, 7, 0});
    host.UseClock(&clock);
    fs::current_path(root / "bw");
    auto t0 = Clock::now();
    try {
      bwq::shell::RunShell({});
    } catch (const bwq::OutOfKeys&) {
    }
    us.push_back(MsSince(t0) * 1000);
    bwq::RunExitProcs();
    bwq::shell::MenuFile.Close();
    bwq::shell::ConfigFile.Close();
    host.UseClock(nullptr);
  }
  fs::current_path(cwd);
  std::sort(us.begin(), us.end());
  return us[us.size() / 2];
}

using Child = bench::RawChild;

// Reads what the child sends for up to ms; returns bytes read.
std::size_t Drain(Child& c, int ms) {
  std::size_t total = 0;
  auto t0 = Clock::now();
  char buf[65536];
  for (;;) {
    int left = ms - static_cast<int>(MsSince(t0));
    if (left <= 0) break;
    pollfd p{c.fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the check of the time left, which ends the
    // loop.
    if (poll(&p, 1, left) <= 0) continue;
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n <= 0) break;
    c.out.append(buf, static_cast<std::size_t>(n));
    total += static_cast<std::size_t>(n);
  }
  return total;
}

// Waits until the child has sent nothing for quiet_ms.
void WaitQuiet(Child& c, int quiet_ms, int timeout_ms) {
  auto t0 = Clock::now();
  // Each Drain fills a whole window. With quiet_ms 1000, a screen painted in the first second
  // makes that window count as busy, and a silent second one ends the wait after about 2 s. The
  // timeout is checked only between windows.
  while (MsSince(t0) < timeout_ms && Drain(c, quiet_ms) > 0) {
  }
}

// Ends the child by SIGTERM; one still there after two seconds is killed
// when it goes out of scope.
void Stop(Child& c) {
  kill(c.pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    Drain(c, 10);
    int status;
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
      c.pid = -1;
      return;
    }
  }
}

// The first three are totals since the process began, so only the difference of two samples means
// anything; rss_kb is the level at that moment.
struct Usage {
  double cpu_ms = 0;
  long wakeups = 0;    // voluntary context switches: the process slept and woke
  long preempted = 0;  // involuntary ones: the machine's load, not the program
  long rss_kb = 0;
};

// A file or field that cannot be read leaves its figure at 0.
Usage Sample(pid_t pid) {
  Usage u;
  // Time on the CPU in nanoseconds, finer than the clock ticks of /proc/<pid>/stat.
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  sched >> ns;
  u.cpu_ms = ns / 1e6;
  std::string line;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line)) {
    // The match must be at the start of the line: "nonvoluntary_ctxt_switches:" contains this text
    // too, and a plain find would take its count as well.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      u.wakeups = std::stol(line.substr(line.find(':') + 1));
    }
    if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      u.preempted = std::stol(line.substr(line.find(':') + 1));
    }
    if (line.rfind("VmRSS:", 0) == 0) u.rss_kb = std::stol(line.substr(6));
  }
  return u;
}

// Reading through the whole window both counts the bytes and keeps the child from blocking on its
// output. Over 20 s the factor is 3, so 20 wake-ups are shown as 60 per minute. The memory is the
// second sample, unscaled.
void Idle(const char* name, Child& c, int seconds) {
  Usage a = Sample(c.pid);
  std::size_t bytes = Drain(c, seconds * 1000);
  Usage b = Sample(c.pid);
  double per_min = 60.0 / seconds;
  std::printf(
      "%-16s idle per minute: CPU %.1f ms, wake-ups %.0f (preempted %.0f), bytes to terminal %.0f; "
      "RSS %ld kB\n",
      name, (b.cpu_ms - a.cpu_ms) * per_min, static_cast<double>(b.wakeups - a.wakeups) * per_min,
      static_cast<double>(b.preempted - a.preempted) * per_min,
      static_cast<double>(bytes) * per_min, b.rss_kb);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path();
  fs::path shell = bin / "bin" / "bwquen35";
  fs::path root = MakeBoard();
  const std::string drives = "C=" + root.string();

  std::printf("start-up to the main screen, in process (headless): %.0f us (median of 200)\n",
              HeadlessStartUpUs(root, 200));

  if (!fs::exists(shell)) {
    std::printf("%s not built: no terminal figures\n", shell.c_str());
    fs::remove_all(root);
    return 0;
  }
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    Child c({shell.string()}, root / "bw", drives);
    bool shown = c.WaitFor("<Esc> to Exit", 10000);
    ms.push_back(MsSince(t0));
    Stop(c);
    if (!shown) {
      std::printf("the main screen did not appear\n");
      fs::remove_all(root);
      return 1;
    }
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "start-up to the main screen on a pseudo-terminal: %.1f ms (median of 5, from fork)\n",
      ms[2]);

  {
    Child c({shell.string()}, root / "bw", drives);
    c.WaitFor("<Esc> to Exit", 10000);
    Drain(c, 1000);
    Idle("bwquen35", c, seconds);
    Stop(c);
  }
  if (fs::exists("/usr/bin/dialog")) {
    const std::vector<std::string>& dialog = bench::kDialogMenu;
    std::vector<double> dms;
    for (int i = 0; i < 5; ++i) {
      auto t0 = Clock::now();
      Child d(dialog, root, "");
      bool shown = d.WaitFor("DOS Utils", 10000);
      dms.push_back(MsSince(t0));
      Stop(d);
      if (!shown) break;
    }
    std::sort(dms.begin(), dms.end());
    std::printf(
        "dialog --menu to its menu on a pseudo-terminal: %.1f ms (median of %zu, from fork)\n",
        dms[dms.size() / 2], dms.size());
    Child c(dialog, root, "");
    WaitQuiet(c, 1000, 10000);
    Idle("dialog --menu", c, seconds);
    Stop(c);
  } else {
    std::printf("dialog not installed: no comparison\n");
  }
  fs::remove_all(root);
  return 0;
}
