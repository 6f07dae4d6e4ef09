// The log viewer on a generated 100 MB callers log, in one run beside the
// tools a sysop would otherwise use:
//   - the last page: the viewer in its log window presented through a
//     pseudo-terminal, against `less +G` in a pseudo-terminal, each timed
//     from its start until the log's last line has arrived on the terminal;
//   - resident memory of this process before and after showing the file
//     (last page, paging up, Home, End, a search through all of it);
//   - a search without regard to case through the whole file (page cache
//     warm), against `grep -c -i`.
// It prints figures and asserts nothing. The file is made in a temporary
// directory and removed afterwards.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/dos/text_file.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "platform/terminal/terminal.h"
#include "screen/kit.h"
#include "screen/text_viewer.h"

extern char** environ;

namespace {

constexpr const char* kLastLine = "LAST CALLER ZZQX of Nowhere";
int kRuns = 11;

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

long RssKb(const char* field = "VmRSS:") {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

std::string MakeLog(const std::string& dir, int64_t bytes) {
  std::string path = dir + "/CALLERS.LOG";
  FILE* f = std::fopen(path.c_str(), "wb");
  const char* names[] = {"John Smith", "Mary Jones", "Sysop", "Karl J\x84ger", "Ann Lee"};
  char line[160];
  int64_t written = 0;
  for (long i = 0; written < bytes; ++i) {
    int n = std::snprintf(line, sizeof line,
                          "%02ld-%02ld-94 %02ld:%02ld  Node %ld  %-20s called at %5ld bps, "
                          "on for %ld min\r\n",
                          i % 12 + 1, i % 28 + 1, i % 24, i % 60, i % 4 + 1, names[i % 5],
                          2400L << (i % 4), i % 90);
    std::fwrite(line, 1, static_cast<std::size_t>(n), f);
    written += n;
  }
  std::fprintf(f, "%s\r\n", kLastLine);
  std::fclose(f);
  return path;
}

// Reads the master side until text has arrived (true), or the timeout.
bool ReadUntil(int master, const char* text, int timeout_ms, std::string& seen) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[65536];
  for (;;) {
    if (seen.find(text) != std::string::npos) return true;
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) return false;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
    // Only the tail matters for the search; keep it short.
    if (seen.size() > (1 << 20)) seen.erase(0, seen.size() - 4096);
  }
}

// less +G in a pseudo-terminal, until the last line shows.
double LessLastPage(const std::string& path) {
  int master = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("LESS");
    unsetenv("LESSOPEN");
    unsetenv("LESSCLOSE");
    execlp("less", "less", "+G", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  bool ok = ReadUntil(master, "ZZQX", 10000, seen);
  double ms = Ms(std::chrono::steady_clock::now() - start);
  ssize_t ignored = write(master, "q", 1);
  (void)ignored;
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return ok ? ms : -1;
}

// The viewer in the shell's log window on a pseudo-terminal, until the last
// line shows; Esc then ends it.
double ViewerLastPage(int master, const std::string& path) {
  std::atomic<bool> stop{false};
  std::chrono::steady_clock::time_point seen_at;
  bool seen_ok = false;
  auto start = std::chrono::steady_clock::now();
  std::thread reader([&] {
    std::string seen;
    seen_ok = ReadUntil(master, "ZZQX", 10000, seen);
    seen_at = std::chrono::steady_clock::now();
    ssize_t ignored = write(master, "\x1b", 1);
    (void)ignored;
    while (!stop) {
      std::string rest;
      ReadUntil(master, "\x01never", 20, rest);
    }
  });
  bwq::ViewTextFile(path, {true, "CALLERS.LOG"});
  stop = true;
  reader.join();
  return seen_ok ? Ms(seen_at - start) : -1;
}

double TimeCommand(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&fa);
  return Ms(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bwq-logs-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  const char* mb = std::getenv("BWQ_BENCH_MB");
  const std::string path = MakeLog(dir, (mb ? std::atoll(mb) : 100LL) * 1000 * 1000);
  const int64_t size = static_cast<int64_t>(std::filesystem::file_size(path));
  std::printf("log: %.1f MB, generated in a temporary directory (page cache warm)\n\n",
              static_cast<double>(size) / 1e6);

  // The viewer on a pseudo-terminal, as the shell shows it.
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 1;
  }
  bwq::TerminalDevice device;
  bwq::MonotonicTime clock;
  if (!device.OpenOn(slave, "xterm-256color")) {
    std::fprintf(stderr, "cannot open the terminal\n");
    return 1;
  }
  bwq::host::Install(&device, &clock);
  bwq::crt::Reset();
  bwq::InitWindows();
  bwq::OpenWindow(1, 1, 25, 80, bwq::MakeAttr(14, 0), bwq::MakeAttr(14, 1), 2, 8, 0, 0);
  bwq::FrameTitle(2, bwq::MakeAttr(14, 1), " [ Hollasop Viewer ] ");
  bwq::FrameTitle(4, bwq::MakeAttr(14, 4), " [ Use Pause to View ] ");
  bwq::host::Flush();
  {
    std::string drained;
    ReadUntil(master, "\x01never", 200, drained);
  }

  if (std::getenv("BWQ_BENCH_RUNS")) kRuns = std::atoi(std::getenv("BWQ_BENCH_RUNS"));
  const long rss_before = RssKb();
  std::vector<double> ours, theirs;
  for (int i = 0; i < kRuns; ++i) {
    ours.push_back(ViewerLastPage(master, path));
    // The viewer clears its window when it ends; with that shown, every run
    // paints a whole page again.
    bwq::host::Flush();
    {
      std::string drained;
      ReadUntil(master, "\x01never", 50, drained);
    }
    theirs.push_back(LessLastPage(path));
  }
  std::printf("%-44s %10s\n", "last page of the log (median of runs)", "ms");
  std::printf("%-44s %10.2f\n", "  viewer in the log window, through a pty", Median(ours));
  double less_ms = Median(theirs);
  if (less_ms < 0) {
    std::printf("%-44s %10s\n", "  less +G, through a pty", "n/a");
  } else {
    std::printf("%-44s %10.2f\n", "  less +G, through a pty", less_ms);
  }

  // Memory: page about, go home and back, and search the whole file.
  {
    bwq::dos::TextFile file;
    file.Open(path);
    int64_t s = file.LastLine();
    for (int i = 0; i < 2000; ++i) s = file.PrevLine(s);
    for (int i = 0; i < 2000; ++i) s = file.NextLine(s);
    (void)file.Find("nobody-at-all", 0);
    (void)file.Find("zzqx", 0);
  }
  const long rss_after = RssKb();
  std::printf("\n%-44s %10s\n", "resident memory of this process", "kB");
  std::printf("%-44s %10ld\n", "  before showing the log", rss_before);
  std::printf("%-44s %10ld\n", "  after 22 views, paging and searches", rss_after);
  std::printf("%-44s %10ld\n", "  growth", rss_after - rss_before);

  // Search through all of it: the needle is on the last line.
  std::vector<double> find_ms, grep_ms, grep_c_ms;
  for (int i = 0; i < 5; ++i) {
    bwq::dos::TextFile file;
    file.Open(path);
    auto start = std::chrono::steady_clock::now();
    auto hit = file.Find("zzqx of nowhere", 0);
    find_ms.push_back(Ms(std::chrono::steady_clock::now() - start));
    if (!hit) std::printf("search found nothing!\n");
    grep_ms.push_back(TimeCommand({"grep", "-c", "-i", "zzqx of nowhere", path}));
    grep_c_ms.push_back(
        TimeCommand({"env", "LC_ALL=C", "grep", "-c", "-i", "zzqx of nowhere", path}));
  }
  std::printf("\n%-44s %10s\n", "search without regard to case (median of 5)", "ms");
  std::printf("%-44s %10.2f\n", "  viewer's search (F5) through the file", Median(find_ms));
  std::printf("%-44s %10.2f\n", "  grep -c -i, the environment's locale", Median(grep_ms));
  std::printf("%-44s %10.2f\n", "  grep -c -i, LC_ALL=C", Median(grep_c_ms));

  bwq::host::Install(nullptr, nullptr);
  device.Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
