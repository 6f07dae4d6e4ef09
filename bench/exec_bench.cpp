// Running a program from the shell: how long the shell's screen takes to
// come back after the child has ended, and how much memory the shell holds
// while a child runs.
//
// The shell side runs on the real terminal device over a pseudo-terminal
// (drained by a thread), with a full screen of text and colours to repaint.
// The child is this program again, started with "--child FILE": it writes
// the shell's resident set size and the monotonic time just before it ends.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/exec.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "platform/terminal/terminal.h"

namespace {

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

int Child(const char* file) {
  long rss = RssKb(getppid());
  std::FILE* out = std::fopen(file, "w");
  if (!out) return 1;
  std::fprintf(out, "%ld %lld\n", rss, static_cast<long long>(MonotonicNs()));
  std::fclose(out);
  return 0;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") return Child(argv[2]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return 1;
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  std::atomic<bool> done{false};
  std::atomic<long long> drained{0};
  std::thread drain([&] {
    char buf[65536];
    while (!done) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      drained += n;
    }
  });

  bwq::TerminalDevice device;
  bwq::MonotonicTime time;
  if (!device.OpenOn(slave, "xterm-256color")) {
    std::fprintf(stderr, "terminal device did not open\n");
    return 1;
  }
  bwq::HostParts parts;
  parts.device = &device;
  parts.time = &time;
  bwq::host::Install(parts);
  // A full screen of every character and colour, so the repaint is a whole one.
  bwq::ScreenMemory& screen = bwq::Screen();
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      screen.Put(r, c, static_cast<uint8_t>(32 + (r * 80 + c) % 200),
                 static_cast<uint8_t>((r * 7 + c) & 0x7f));
    }
  }
  bwq::host::Flush();

  std::string self = bwq::dos::OwnExecutableDir() + "/" + "exec_bench";
  char tmpl[] = "/tmp/bwq-exec-bench-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) return 1;
  close(fd);
  const std::string report = tmpl;

  std::vector<double> back_us, total_us;
  long rss_kb = -1;
  for (int i = 0; i < runs; ++i) {
    int64_t start = MonotonicNs();
    int code = bwq::dos::Exec(self, "--child " + report);
    // Taken back, the device paints the screen memory at the next update.
    screen.Touch();
    bwq::host::Flush();
    int64_t back = MonotonicNs();
    long kb = 0;
    long long exit_ns = 0;
    std::FILE* in = std::fopen(report.c_str(), "r");
    if (code != 0 || !in || std::fscanf(in, "%ld %lld", &kb, &exit_ns) != 2) {
      std::fprintf(stderr, "run %d failed (exit code %d)\n", i, code);
      if (in) std::fclose(in);
      return 1;
    }
    std::fclose(in);
    rss_kb = std::max(rss_kb, kb);
    back_us.push_back(static_cast<double>(back - exit_ns) / 1000.0);
    total_us.push_back(static_cast<double>(back - start) / 1000.0);
  }
  device.Shutdown();
  done = true;
  close(slave);
  close(master);
  drain.join();
  unlink(report.c_str());

  std::printf("exec_bench: %d runs of a child on the terminal device (pseudo-terminal)\n", runs);
  std::printf(
      "  child's exit -> shell screen repainted: median %.0f us, p95 %.0f us, max %.0f us\n",
      Percentile(back_us, 0.5), Percentile(back_us, 0.95), Percentile(back_us, 1.0));
  std::printf("  whole run (hand-over, child, take-back): median %.0f us, p95 %.0f us\n",
              Percentile(total_us, 0.5), Percentile(total_us, 0.95));
  std::printf("  shell's resident memory while a child runs: %ld kB\n", rss_kb);
  std::printf("  terminal output read: %lld bytes\n", static_cast<long long>(drained));
  return 0;
}
