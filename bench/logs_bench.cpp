// The log viewer's search (F5) from the top of a generated callers log for
// a text on its last line, without regard to case, in one run beside
//   - `grep -c -i` for the same text in the C locale and in C.UTF-8 (each
//     from its start: a grep's own start-up is well under a millisecond);
//   - the floor: reading the file in blocks of the same size as the
//     viewer's and one memchr over each for a byte no log holds (the read
//     and one pass over every byte, nothing compared).
// The viewer's search runs in this process, the log opened for each round
// as the viewer opens it; the page cache is warm throughout (the file is
// read once before). Logs of 10 MB and 100 MB unless BWQ_BENCH_MB lists
// other sizes (e.g. 10,100,1000); BWQ_BENCH_RUNS rounds (default 11),
// medians. The last page, paging and memory are measured by floor_bench,
// through a pseudo-terminal and beside less.
//
// It prints a table and asserts nothing. The logs are made in a temporary
// directory and removed afterwards.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_table.h"
#include "platform/dos/text_file.h"

extern char** environ;

namespace {

constexpr const char* kLastLine = "LAST CALLER ZZQX of Nowhere";
constexpr const char* kNeedle = "zzqx of nowhere";  // in another case than the line's

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string MakeLog(const std::string& dir, int64_t bytes) {
  std::string path = dir + "/CALLERS" + std::to_string(bytes / 1000000) + ".LOG";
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

// A command from its start to its end, its output thrown away.
double TimeCommand(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&fa);
  return MsSince(start);
}

// The floor: the file read in blocks, each looked through once.
double ReadAndScan(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  static std::vector<char> block(256 * 1024);
  bool seen = false;
  for (;;) {
    const ssize_t n = read(fd, block.data(), block.size());
    if (n <= 0) break;
    seen = seen || std::memchr(block.data(), '\x01', static_cast<std::size_t>(n)) != nullptr;
  }
  close(fd);
  if (seen) std::fprintf(stderr, "a log with a byte 1 in it\n");
  return MsSince(start);
}

std::vector<long> Sizes() {
  std::vector<long> mb;
  const char* list = std::getenv("BWQ_BENCH_MB");
  for (const char* p = list ? list : "10,100"; *p;) {
    char* end = nullptr;
    mb.push_back(std::max(1L, std::strtol(p, &end, 10)));
    p = *end == ',' ? end + 1 : end;
    if (end == p && *p) break;
  }
  return mb;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bwq-logs-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  const int runs =
      std::getenv("BWQ_BENCH_RUNS") ? std::max(3, std::atoi(std::getenv("BWQ_BENCH_RUNS"))) : 11;
  bench::Table table;
  for (long mb : Sizes()) {
    std::fprintf(stderr, "search through %ld MB...\n", mb);
    const std::string path = MakeLog(dir, static_cast<int64_t>(mb) * 1000 * 1000);
    ReadAndScan(path);  // into the page cache
    std::vector<double> ours, grep_c, grep_utf8, floor;
    bool ours_found = true;
    for (int i = 0; i < runs; ++i) {
      const auto start = std::chrono::steady_clock::now();
      bwq::dos::TextFile file;
      file.Open(path);
      const bool hit = file.Find(kNeedle, 0).has_value();
      ours.push_back(MsSince(start));
      ours_found = ours_found && hit;
      grep_c.push_back(TimeCommand({"env", "LC_ALL=C", "grep", "-c", "-i", kNeedle, path}));
      grep_utf8.push_back(
          TimeCommand({"env", "LC_ALL=C.UTF-8", "grep", "-c", "-i", kNeedle, path}));
      floor.push_back(ReadAndScan(path));
    }
    const std::string figure = "search from the top, " + std::to_string(mb) + " MB";
    table.Add(figure, "grep -c -i, LC_ALL=C", Median(grep_c), "ms", Median(ours), 1.0);
    table.Add("  the same beside", "grep -c -i, C.UTF-8", Median(grep_utf8), "ms", Median(ours),
              1.0);
    table.Note("  the same beside", "read + memchr " + bench::Format("%.2f ms", Median(floor)),
               bench::Format("%.2f ms", Median(ours)),
               bench::Format("%.2fx", Median(ours) / std::max(Median(floor), 1e-6)), "(the floor)");
    if (!ours_found) table.Note("  (the text was not found!)", "", "", "", "");
    std::filesystem::remove(path);
  }
  std::printf(
      "logs_bench: %u cores, %d rounds (medians), page cache warm, release build expected\n\n",
      std::thread::hardware_concurrency(), runs);
  table.Print();
  std::filesystem::remove_all(dir);
  return 0;
}
