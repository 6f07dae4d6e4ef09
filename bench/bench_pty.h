// What the benchmarks that run programs on a pseudo-terminal share: the
// monotonic clock, medians, a child read raw (no emulator, so that the time
// a byte came is not held up by parsing), start-up to the last byte of the
// first screen, and the wake-ups of a process.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/rig/pty_terminal.h"

namespace bench {

namespace fs = std::filesystem;

// The yardstick of the menus: Debian's dialog showing the shell's five bar
// items as a menu.
inline const std::vector<std::string> kDialogMenu = {
    "/usr/bin/dialog", "--menu", "Choose a Menu", "15", "40",      "5", "1",        "BW Views", "2",
    "Run BW Prgs",     "3",      "Run Your Prgs", "4",  "BW Logs", "5", "DOS Utils"};

inline int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A program on a pseudo-terminal of its own, read raw (no emulator, so that
// the time a byte came is not held up by parsing).
struct RawChild {
  pid_t pid = -1;
  int fd = -1;
  std::string out;
  int64_t first_ns = -1;  // when the first byte came
  int64_t last_ns = -1;   // when the last byte came

  // in_child, when given, runs in the child just before the program starts.
  RawChild(const std::vector<std::string>& argv, const fs::path& dir, const std::string& drives,
           const std::function<void()>& in_child = {}) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("SHELL", "/bin/sh", 1);
      for (const char* v : {"NO_COLOR", "LINES", "COLUMNS", "TMUX", "COLORTERM"}) unsetenv(v);
      if (!drives.empty()) setenv("BWQ_DRIVES", drives.c_str(), 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      if (in_child) in_child();
      execv(args[0], args.data());
      _exit(127);
    }
  }
  RawChild(const RawChild&) = delete;
  RawChild& operator=(const RawChild&) = delete;
  // A child that did not start (pid -1) is not signalled: kill(-1) would
  // reach every process of the user.
  ~RawChild() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (fd >= 0) close(fd);
  }
  // Reads what comes within wait_ms; false when nothing did.
  bool Read(int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return false;
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    last_ns = MonotonicNs();
    if (first_ns < 0) first_ns = last_ns;
    out.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  // Reads until the output pauses for quiet_ms (after the first byte, which
  // is waited for at most first_ms).
  void ReadUntilQuiet(int quiet_ms, int first_ms = 5000) {
    if (!Read(first_ms)) return;
    while (Read(quiet_ms)) {
    }
  }
  bool WaitFor(const std::string& text, int timeout_ms) {
    const int64_t end = MonotonicNs() + int64_t{timeout_ms} * 1000000;
    while (out.find(text) == std::string::npos) {
      if (MonotonicNs() > end) return false;
      Read(10);
    }
    return true;
  }
  void Send(const std::string& bytes) {
    ssize_t ignored = write(fd, bytes.data(), bytes.size());
    (void)ignored;
  }
};

// From fork to the last byte of the first screen: the last byte before the
// output first pauses for 50 ms. Negative when nothing came. first_ms, when
// given, gets the time to the first byte.
inline double StartUpMs(const std::vector<std::string>& argv, const fs::path& dir,
                        const std::string& drives, double* first_ms = nullptr) {
  const int64_t t0 = MonotonicNs();
  RawChild c(argv, dir, drives);
  c.ReadUntilQuiet(50);
  if (first_ms) *first_ms = c.first_ns < 0 ? -1 : static_cast<double>(c.first_ns - t0) / 1e6;
  return c.last_ns < 0 ? -1 : static_cast<double>(c.last_ns - t0) / 1e6;
}

// Reads until the output has paused for quiet_ms.
inline void Settle(bwq::rig::PtyTerminal& t, int quiet_ms) {
  for (;;) {
    const std::size_t b = t.BytesReceived();
    if (!t.WaitUntil([&] { return t.BytesReceived() != b; }, quiet_ms)) return;
  }
}

inline long VoluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return 0;
}

}  // namespace bench
