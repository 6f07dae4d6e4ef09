// Output and file work beside its floor: each figure with the program or
// the plain loop it is held against (the anchor), measured in the same
// rounds, ours, the ratio and the goal.
//
//   - bytes for one line Down in the log viewer (the shell's "Display
//     Callers Log" on a log of generated lines), beside less and mc's
//     viewer on the same file, all on an 80x25 xterm-256color pty;
//   - a line appended to the shown log until it is on the screen, beside
//     `less +F`, and the wake-ups of each while the log rests;
//   - Copy A File of a file in the page cache (CopyFile), beside cp
//     followed by an fsync of the copy (CopyFile puts its copy on the disk
//     before it renames it into place);
//   - F5 Locate through records of 64 bytes for a name that none holds
//     (two: one whose first letter no key holds, one whose first letter
//     every key holds), beside the floor: reading the file in the same runs
//     and one memchr over each;
//   - start-up to the last byte of the main screen, beside screen_floor
//     writing the same bytes in raw mode (and dialog --menu); then the
//     shell's start-up step by step (shell_start_steps), each step's time
//     and page faults, from the exec to the first byte on the pty;
//   - the last page of logs of 1 MiB to 1 GiB, from Enter on the entry until
//     the last line is on the screen, warm and cold (the log evicted from
//     the page cache first), beside less +G from its start (the goal: no
//     slower than its first paint, and flat from the smallest log to the
//     largest) and, like for like, beside G in a running less; and the
//     shell's peak resident memory after paging.
//
//   floor_bench [--rounds N] [--copy-mib M] [--records R] [--log-mib A,B,..]
//               [--only down|last-page|follow|copy|locate|start-up]
//               (defaults: 15 rounds, 1024 MiB, 1000000 records, logs of
//               1,10,100,1000 MiB, every figure)
//
// Works in a temporary directory under the system's, removed at the end.
// It prints; it asserts nothing.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_pty.h"
#include "bench/bench_table.h"
#include "bench/start_stamps.h"
#include "common/records.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/host.h"
#include "shell/copy_file.h"
#include "shell/views/formats/layout.h"
#include "shell/views/long_pass.h"
#include "shell/views/record_editor.h"
#include "shell/views/record_store.h"
#include "tests/rig/pty_terminal.h"
#include "tests/support/headless_host.h"

namespace fs = std::filesystem;
using bench::Format;
using bench::Median;
using bench::MonotonicNs;
using bench::Settle;
using bwq::rig::Key;
using bwq::rig::PtyTerminal;

namespace {

bench::Table g_table;

void Add(const std::string& figure, const std::string& anchor_name, double anchor, const char* unit,
         double ours, double goal_ratio) {
  g_table.Add(figure, anchor_name, anchor, unit, ours, goal_ratio);
}

void Note(const std::string& figure, const std::string& anchor, const std::string& ours,
          const std::string& goal) {
  g_table.Note(figure, anchor, ours, "", goal);
}

double SecondsOf(const std::function<void()>& run) {
  const int64_t t0 = MonotonicNs();
  run();
  return static_cast<double>(MonotonicNs() - t0) / 1e9;
}

// --- the board ----------------------------------------------------------------

struct Board {
  fs::path root;
  fs::path Home() const { return root / "bw"; }
  fs::path Log() const { return root / "WORK" / "CALLERS.LOG"; }
  std::string Drives() const { return "C=" + root.string(); }
};

std::string LogLine(long n) {
  static const char* const kNames[] = {"Ann Brook", "Bo Dahl", "Cy Ennis", "Di Frost", "Ed Gray"};
  return "01-03-27 " + std::to_string(10 + n % 13) + ":" + std::to_string(10 + n * 7 % 50) + " " +
         kNames[n % 5] + " on node " + std::to_string(1 + n % 4) + " at 28800 bps, call " +
         std::to_string(n);
}

// The log the viewer's figures run on: 20000 lines, the last "call 20000".
void WriteBoardLog(const Board& b) {
  std::ofstream log(b.Log(), std::ios::binary | std::ios::trunc);
  for (long n = 1; n <= 20000; ++n) log << LogLine(n) << "\r\n";
}

Board MakeBoard() {
  std::string pattern = (fs::temp_directory_path() / "bwq-floor-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::exit(1);
  Board b{pattern};
  fs::create_directories(b.Home());
  fs::create_directories(b.root / "WORK");
  fs::create_directories(b.root / "BBS");
  std::ofstream mnu(b.Home() / "Bwquen.Mnu", std::ios::binary);
  for (int i = 0; i < 15; ++i) {
    bwq::MenuItemRecord item = bwq::DefaultMenuItem();
    mnu.write(reinterpret_cast<const char*>(item.bytes.data()),
              static_cast<std::streamsize>(item.bytes.size()));
  }
  bwq::ConfigRecord config = bwq::DefaultConfig();
  config.SetMenuPath("C:\\bw");
  config.SetBbsPath("C:\\BBS");
  config.SetWorkPath("C:\\WORK");
  std::ofstream cfg(b.Home() / "BWQuen.CFG", std::ios::binary);
  cfg.write(reinterpret_cast<const char*>(config.bytes.data()),
            static_cast<std::streamsize>(config.bytes.size()));
  WriteBoardLog(b);
  return b;
}

bwq::rig::ProgramOptions On(std::vector<std::string> argv, const Board& board) {
  bwq::rig::ProgramOptions o;
  o.argv = std::move(argv);
  o.cwd = board.Home().string();
  o.env = {{"BWQ_DRIVES", board.Drives()},
           {"SHELL", "/bin/sh"},
           {"HOME", board.root.string()},
           {"LESSHISTFILE", "-"}};
  return o;
}

// The shell's log viewer on CALLERS.LOG, at its end.
bool OpenViewer(PtyTerminal& t) {
  if (!t.WaitForTextAt(25, 3, "Use <Arrow> keys")) return false;
  t.Send("b");
  if (!t.WaitForText("Menu of Brinwold Logs You Can View/Print")) return false;
  t.SendKey(Key::kEnter);
  return t.WaitForText("call 20000");
}

// --- bytes for one line Down ----------------------------------------------------

// The medians of the bytes one Down sends, and of the same less the text of
// the line that comes in (log line first_in on the first Down): what the
// screen around the line costs.
struct DownBytes {
  double sent = 0, beyond_text = 0;
};

DownBytes BytesPerDown(PtyTerminal& t, int rounds, const std::string& key, long first_in) {
  std::vector<double> sent, beyond;
  for (int i = 0; i < rounds; ++i) {
    Settle(t, 60);
    const std::size_t b0 = t.BytesReceived();
    t.Send(key);
    t.WaitUntil([&] { return t.BytesReceived() != b0; }, 2000);
    Settle(t, 60);
    const auto n = static_cast<double>(t.BytesReceived() - b0);
    sent.push_back(n);
    beyond.push_back(n - static_cast<double>(LogLine(first_in + i).size()));
  }
  if (std::getenv("FLOOR_BENCH_SHOW")) std::fprintf(stderr, "%s\n", t.Dump().c_str());
  return {Median(sent), Median(beyond)};
}

// --- append to shown --------------------------------------------------------------

struct Follow {
  double median_ms = 0, max_ms = 0, wakeups_per_s = 0;
};

Follow Appended(PtyTerminal& t, const Board& board, int rounds, const std::string& tag) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    Settle(t, 50);
    const std::string line = "appended " + tag + " " + std::to_string(i);
    const int fd = open(board.Log().c_str(), O_WRONLY | O_APPEND);
    const std::string bytes = line + "\r\n";
    const int64_t t0 = MonotonicNs();
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::exit(1);
    close(fd);
    if (!t.WaitForText(line, 5000)) {
      std::fprintf(stderr, "%s: the appended line did not show\n", tag.c_str());
      break;
    }
    ms.push_back(static_cast<double>(MonotonicNs() - t0) / 1e6);
  }
  Follow f;
  f.median_ms = Median(ms);
  f.max_ms = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
  // Wake-ups while the log rests.
  Settle(t, 100);
  const long w0 = bench::VoluntarySwitches(t.Pid());
  const int64_t t0 = MonotonicNs();
  t.WaitUntil([] { return false; }, 5000);
  const double s = static_cast<double>(MonotonicNs() - t0) / 1e9;
  f.wakeups_per_s = static_cast<double>(bench::VoluntarySwitches(t.Pid()) - w0) / s;
  return f;
}

// --- copy -------------------------------------------------------------------------

void WriteBig(const fs::path& path, long mib) {
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < mib; ++i) {
    block[0] = static_cast<char>(i);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

void CpAndFsync(const fs::path& from, const fs::path& to) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/cp", "cp", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const int fd = open(to.c_str(), O_RDONLY);
  if (fd < 0 || fsync(fd) != 0) std::exit(1);
  close(fd);
}

// --- locate -----------------------------------------------------------------------

bwq::layout::Layout Records64() {
  bwq::layout::LayoutParser p("users", 1);
  int line = 2;
  for (auto [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
           {"file", "USERS.BBS"},
           {"record", "64"},
           {"key", "Name"},
           {"field", "Name, string, 0, 31"},
           {"field", "City, string, 31, 21"},
           {"field", "Calls, uint32, 52"},
       }) {
    p.Add(k, v, line++);
  }
  auto l = p.Finish();
  if (!l) std::exit(1);
  return *l;
}

// Reading the file in the runs locate reads, and one memchr over each.
double Floor(const fs::path& path) {
  constexpr std::size_t kRun = 4096 * 64;
  std::vector<char> buffer(kRun);
  const int fd = open(path.c_str(), O_RDONLY);
  long hits = 0;
  const double s = SecondsOf([&] {
    for (off_t at = 0;; at += static_cast<off_t>(kRun)) {
      const ssize_t n = pread(fd, buffer.data(), kRun, at);
      if (n <= 0) break;
      hits += std::memchr(buffer.data(), '\x01', static_cast<std::size_t>(n)) != nullptr;
    }
  });
  close(fd);
  if (hits < 0) std::puts("");
  return s;
}

// --- the last page of logs of many sizes --------------------------------------

// A log of about mib MiB, its lines numbered; the last line's text.
std::string WriteLog(const fs::path& path, long mib) {
  std::string block;
  long n = 0;
  std::ofstream out(path, std::ios::binary);
  const long long want = static_cast<long long>(mib) << 20;
  long long written = 0;
  std::string line;
  while (written < want) {
    block.clear();
    while (block.size() < (1u << 20)) {
      line = LogLine(++n);
      block += line;
      block += "\r\n";
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    written += static_cast<long long>(block.size());
  }
  return line;
}

// Drops the file from the page cache: the next read comes from the disk.
void Evict(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

double MsSince(int64_t t0) {
  return static_cast<double>(MonotonicNs() - t0) / 1e6;
}

// --- the steps of start-up ----------------------------------------------------

// The page faults of a process so far, from /proc/PID/stat; -1 when unknown.
long FaultsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  long minor = -1, major = -1;
  // After the name: state, ppid, pgrp, session, tty, tpgid, flags, minflt,
  // cminflt, majflt.
  for (int i = 0; i < 10 && fields >> f; ++i) {
    if (i == 7) minor = std::stol(f);
    if (i == 9) major = std::stol(f);
  }
  return minor < 0 || major < 0 ? -1 : minor + major;
}

// The shell's start-up step by step, as shell_start_steps stamps it: each
// step's time and page faults (medians), from the start of the program to
// the first frame painted, and on to the first byte on the pty (its faults
// counted once the screen is out).
std::string StartSteps(const fs::path& program, const Board& board, int rounds) {
  const int fd = memfd_create("start-stamps", 0);
  void* shared = MAP_FAILED;
  if (fd >= 0 && ftruncate(fd, sizeof(bench::StartStamps)) == 0) {
    shared = mmap(nullptr, sizeof(bench::StartStamps), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (shared == MAP_FAILED) return "no memory file for the stamps: no steps\n";
  auto& stamps = *static_cast<bench::StartStamps*>(shared);
  std::vector<std::string> steps;
  std::vector<std::vector<double>> us, faults;
  for (int i = 0; i < rounds; ++i) {
    std::memset(&stamps, 0, sizeof stamps);
    long end_faults = -1;
    int64_t first_ns = -1;
    {
      bench::RawChild c({program.string()}, board.Home(), board.Drives(), [&] {
        if (fd != bench::kStartStampsFd) dup2(fd, bench::kStartStampsFd);
        bench::Stamp(stamps, "fork");
      });
      c.ReadUntilQuiet(50);
      end_faults = FaultsOf(c.pid);
      first_ns = c.first_ns;
    }
    // The marks up to the first frame, and the write after it.
    std::vector<std::string> names;
    std::vector<double> round_us, round_faults;
    for (int k = 1; k < stamps.count; ++k) {
      const bench::StartStamp& a = stamps.stamps[k - 1];
      const bench::StartStamp& b = stamps.stamps[k];
      names.emplace_back(b.step);
      round_us.push_back(static_cast<double>(b.ns - a.ns) / 1e3);
      round_faults.push_back(static_cast<double>(b.faults - a.faults));
      if (names.back() == "a frame painted") break;
    }
    if (names.empty() || names.back() != "a frame painted" || first_ns < 0) continue;
    const bench::StartStamp& last = stamps.stamps[names.size()];
    names.emplace_back("the write, to the first byte on the pty");
    round_us.push_back(static_cast<double>(first_ns - last.ns) / 1e3);
    round_faults.push_back(end_faults < 0 ? -1 : static_cast<double>(end_faults - last.faults));
    if (steps.empty()) {
      steps = names;
      us.resize(steps.size());
      faults.resize(steps.size());
    }
    if (names != steps) continue;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      us[k].push_back(round_us[k]);
      faults[k].push_back(round_faults[k]);
    }
  }
  munmap(shared, sizeof(bench::StartStamps));
  close(fd);
  if (steps.empty()) return "the stamped shell gave no steps\n";
  std::size_t width = 4;
  for (const std::string& step : steps) width = std::max(width, step.size());
  const int w = static_cast<int>(width);
  std::string out = "the shell's start-up step by step (shell_start_steps, " +
                    std::to_string(us[0].size()) +
                    " rounds, medians; a mark costs about half a microsecond)\n\n";
  char line[256];
  std::snprintf(line, sizeof line, "| %-*s | %8s | %11s |\n", w, "Step", "us", "page faults");
  out += line;
  out += "|" + std::string(width + 2, '-') + "|----------|-------------|\n";
  double total_us = 0, total_faults = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const double f = Median(faults[k]);
    std::snprintf(line, sizeof line, "| %-*s | %8.1f | %11s |\n", w, steps[k].c_str(),
                  Median(us[k]), f < 0 ? "" : Format("%.0f", f).c_str());
    out += line;
    total_us += Median(us[k]);
    total_faults += f < 0 ? 0 : f;
  }
  std::snprintf(line, sizeof line, "| %-*s | %8.1f | %11.0f |\n", w, "sum of the medians", total_us,
                total_faults);
  return out + line;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  std::string only;  // one figure alone: down, follow, copy, locate, start-up
  long copy_mib = 1024;
  long records = 1000000;
  std::vector<long> log_mib = {1, 10, 100, 1000};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--rounds") rounds = std::max(3, std::atoi(argv[i + 1]));
    if (a == "--copy-mib") copy_mib = std::max(1L, std::atol(argv[i + 1]));
    if (a == "--records") records = std::max(1000L, std::atol(argv[i + 1]));
    if (a == "--only") only = argv[i + 1];
    if (a == "--log-mib") {
      log_mib.clear();
      for (const char* p = argv[i + 1]; *p;) {
        log_mib.push_back(std::max(1L, std::strtol(p, const_cast<char**>(&p), 10)));
        if (*p == ',') ++p;
      }
    }
  }
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
  const fs::path shell = bin / "bwquen35";
  const fs::path floor = fs::canonical("/proc/self/exe").parent_path() / "screen_floor";
  if (!fs::exists(shell)) {
    std::printf("%s not built: nothing to measure\n", shell.c_str());
    return 0;
  }
  const bool have_less = access("/usr/bin/less", X_OK) == 0;
  const bool have_mc = access("/usr/bin/mcview", X_OK) == 0;
  const bool have_dialog = access("/usr/bin/dialog", X_OK) == 0;
  const Board board = MakeBoard();
  if (std::getenv("FLOOR_BENCH_BOARD")) {
    std::printf("%s\n", board.root.c_str());  // a board to try by hand, kept
    return 0;
  }

  const auto run = [&](const char* figure) { return only.empty() || only == figure; };
  std::string steps_table;  // the steps of start-up, printed after the figures
  if (run("down")) {
    std::fprintf(stderr, "bytes for one Down...\n");
    DownBytes ours_down, less_down, mc_down;
    {
      PtyTerminal t(On({shell.string()}, board));
      if (!OpenViewer(t)) {
        std::printf("the viewer did not open:\n%s", t.Dump().c_str());
        return 1;
      }
      t.SendKey(Key::kHome);
      t.WaitForText("call 1 ");
      // 23 rows of the log in the frame: the first Down brings line 24.
      ours_down = BytesPerDown(t, rounds, bwq::rig::KeyBytes(Key::kDown), 24);
    }
    if (have_less) {
      PtyTerminal t(On({"/usr/bin/less", board.Log().string()}, board));
      t.WaitForText("call 2 ");
      less_down = BytesPerDown(t, rounds, "j", 25);  // 24 rows and its prompt
    }
    if (have_mc) {
      PtyTerminal t(On({"/usr/bin/mcview", board.Log().string()}, board));
      t.WaitForText("call 2 ");
      Settle(t, 300);
      mc_down = BytesPerDown(t, rounds, "\x1bOB", 0);  // it asks for application keys
    }
    if (have_less) {
      Add("bytes for one line Down in the log viewer", "less", less_down.sent, "B", ours_down.sent,
          1.1);
      // less has no frame: around the line it sends its prompt and the
      // line's erase. Ours sends the frame's two glyphs, one colour change,
      // the position in the bottom row and the cursor's moves between them.
      Note("  of it beyond the line's own text", "less " + Format("%.0f B", less_down.beyond_text),
           Format("%.0f B", ours_down.beyond_text), "");
    } else {
      Note("bytes for one line Down in the log viewer", "less not installed",
           Format("%.0f B", ours_down.sent), "<= 1.1x less");
    }
    if (have_mc) {
      Note("  the same beside mc's viewer", "mcview " + Format("%.0f B", mc_down.sent),
           Format("%.0f B", ours_down.sent), "");
    }
  }

  if (run("last-page")) {
    std::fprintf(stderr, "last page...\n");
    const int page_rounds = std::max(3, rounds / 5);
    // The smallest log's figure and the largest's, warm and cold: the goal
    // is the same time whatever the size.
    double smallest[2] = {0, 0}, largest[2] = {0, 0};
    for (long mib : log_mib) {
      const std::string last = WriteLog(board.Log(), mib);
      for (bool cold : {false, true}) {
        std::vector<double> ours, less_g, less_plus_g;
        long peak = 0;
        for (int i = 0; i < page_rounds; ++i) {
          {
            PtyTerminal t(On({shell.string()}, board));
            if (!t.WaitForTextAt(25, 3, "Use <Arrow> keys")) break;
            t.Send("b");
            t.WaitForText("Menu of Brinwold Logs You Can View/Print");
            Settle(t, 50);
            if (cold) Evict(board.Log());
            const int64_t t0 = MonotonicNs();
            t.SendKey(Key::kEnter);
            if (!t.WaitForText(last, 60000)) break;
            ours.push_back(MsSince(t0));
            // Paging through: up a few pages, to the start and back.
            for (int k = 0; k < 5; ++k) t.SendKey(Key::kPgUp);
            t.SendKey(Key::kHome);
            t.WaitForText("call 1 ", 60000);
            t.SendKey(Key::kEnd);
            t.WaitForText(last, 60000);
            peak = std::max(peak, PeakKb(t.Pid()));
          }
          if (have_less) {
            {
              if (cold) Evict(board.Log());
              const int64_t t0 = MonotonicNs();
              PtyTerminal t(On({"/usr/bin/less", "+G", board.Log().string()}, board));
              if (t.WaitForText(last, 60000)) less_plus_g.push_back(MsSince(t0));
            }
            {
              PtyTerminal t(On({"/usr/bin/less", board.Log().string()}, board));
              t.WaitForText("call 2 ");
              Settle(t, 50);
              if (cold) Evict(board.Log());
              const int64_t t0 = MonotonicNs();
              t.Send("G");
              if (t.WaitForText(last, 60000)) less_g.push_back(MsSince(t0));
            }
          }
        }
        const std::string what = "last page of a " + std::to_string(mib) + " MiB log, " +
                                 (cold ? "cold" : "warm") + ": Enter -> shown";
        const double median = Median(ours);
        if (mib == log_mib.front()) smallest[cold] = median;
        largest[cold] = median;
        if (have_less) {
          // The goal: no slower than less's first paint from its start.
          Add(what, "less +G from its start", Median(less_plus_g), "ms", median, 1.0);
          g_table.Note("  the same beside G in a running less",
                       "G in less " + Format("%.2f ms", Median(less_g)), Format("%.2f ms", median),
                       Format("%.2fx", median / std::max(Median(less_g), 1e-6)), "none set");
        } else {
          Note(what, "less not installed", Format("%.2f ms", median), "");
        }
        if (!cold)
          Note("  peak resident memory after paging (VmHWM)", "", std::to_string(peak) + " kB",
               "flat");
      }
    }
    if (log_mib.size() > 1) {
      for (bool cold : {false, true}) {
        const std::string sizes =
            std::to_string(log_mib.back()) + " MiB beside " + std::to_string(log_mib.front());
        Add(std::string("last page, ") + (cold ? "cold" : "warm") + ": " + sizes + " MiB",
            std::to_string(log_mib.front()) + " MiB", smallest[cold], "ms", largest[cold], 1.25);
        g_table.SetLastGoal(largest[cold] <= 1.25 * smallest[cold] ? "flat (<= 1.25x): met"
                                                                   : "flat (<= 1.25x): NOT met");
      }
    }
    WriteBoardLog(board);
  }

  if (run("follow")) {
    std::fprintf(stderr, "append to shown...\n");
    Follow ours_follow, less_follow;
    {
      PtyTerminal t(On({shell.string()}, board));
      if (OpenViewer(t)) {
        ours_follow = Appended(t, board, rounds, "ours");
      } else {
        std::fprintf(stderr, "the viewer did not open:\n%s", t.Dump().c_str());
      }
    }
    if (have_less) {
      PtyTerminal t(On({"/usr/bin/less", "+F", board.Log().string()}, board));
      t.WaitForText("call 20000");
      less_follow = Appended(t, board, rounds, "less");
    }
    Add("a line appended to a shown log -> on screen (median)", "less +F", less_follow.median_ms,
        "ms", ours_follow.median_ms, 5.0 / std::max(less_follow.median_ms, 1e-3));
    g_table.SetLastGoal(std::string("<= 5 ms") +
                        (ours_follow.median_ms <= 5 ? " met" : " NOT met"));
    Note("  the slowest of the rounds", "less +F " + Format("%.2f ms", less_follow.max_ms),
         Format("%.2f ms", ours_follow.max_ms), "");
    Note("  wake-ups a second while the log rests",
         "less +F " + Format("%.1f", less_follow.wakeups_per_s),
         Format("%.1f", ours_follow.wakeups_per_s),
         ours_follow.wakeups_per_s < 0.5 ? "none: met" : "none: NOT met");
  }

  if (run("copy")) {
    std::fprintf(stderr, "copy...\n");
    const fs::path c = board.root / "COPY";
    fs::create_directories(c);
    WriteBig(c / "src.dat", copy_mib);
    bwq::dos::SetDriveTable("C=" + c.string());
    std::vector<double> ours, anchor, loop;
    const int copy_rounds = std::max(4, rounds / 3);
    // Taken in turns, each first every other round, with the disk quiet
    // before each (sync).
    for (int i = 0; i < copy_rounds; ++i) {
      const auto theirs = [&] {
        sync();
        anchor.push_back(SecondsOf([&] { CpAndFsync(c / "src.dat", c / "cp.dat"); }));
        fs::remove(c / "cp.dat");
      };
      if (i % 2 == 0) theirs();
      sync();
      ours.push_back(SecondsOf([&] {
        uint16_t result = 1;
        bwq::shell::CopyFile("C:\\SRC.DAT", "C:\\OURS.DAT", result, false);
        if (result != 0) std::exit(1);
      }));
      fs::remove(c / "OURS.DAT");
      if (i % 2 == 1) theirs();
      sync();
      bwq::dos::UseKernelCopy(false);
      sync();
      loop.push_back(SecondsOf([&] {
        uint16_t result = 1;
        bwq::shell::CopyFile("C:\\SRC.DAT", "C:\\OURS.DAT", result, false);
        if (result != 0) std::exit(1);
      }));
      bwq::dos::UseKernelCopy(true);
      fs::remove(c / "OURS.DAT");
    }
    bwq::dos::SetDriveTable("");
    const std::string what = "Copy A File, " + std::to_string(copy_mib) + " MiB";
    Add(what, "cp + fsync", Median(anchor) * 1000, "ms", Median(ours) * 1000, 1.05);
    Note("  the same through the 16384-byte buffer", "", Format("%.2f ms", Median(loop) * 1000),
         Format("%.2fx", Median(loop) / Median(anchor)));
    fs::remove_all(c);
  }

  if (run("locate")) {
    std::fprintf(stderr, "locate...\n");
    const fs::path d = board.root / "LOCATE";
    fs::create_directories(d);
    {
      std::vector<uint8_t> bytes(static_cast<std::size_t>(records) * 64, 0);
      for (long i = 0; i < records; ++i) {
        uint8_t* r = bytes.data() + static_cast<std::size_t>(i) * 64;
        bwq::SetShortString(r, 0, 30, "User Number " + std::to_string(i + 1));
        bwq::SetShortString(r, 31, 20, "Springfield");
      }
      std::ofstream(d / "USERS.BBS", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    bwq::dos::SetDriveTable("C=" + d.string());
    const bwq::layout::Layout layout = Records64();
    bwq::shell::views::RecordStore store(layout);
    if (store.Open(false, "C:\\") != 0) std::exit(1);
    bwq::HeadlessHost host;
    Floor(d / "USERS.BBS");  // into the page cache
    // A name whose first letter no key holds, and one whose first letter
    // every key holds (the "s" of "User"): the search is quickest and
    // slowest on these keys.
    for (const char* name : {"jones", "smith"}) {
      std::vector<double> ours, floor_s;
      for (int i = 0; i < rounds; ++i) {
        floor_s.push_back(Floor(d / "USERS.BBS"));
        ours.push_back(SecondsOf([&] {
          bwq::shell::views::LongPass pass;
          if (bwq::shell::views::LocateKey(store, name, 0, &pass) != -1) std::exit(1);
        }));
      }
      Add("F5 Locate \"" + std::string(name) + "\" through " + std::to_string(records) +
              " records of 64 bytes",
          "read + scan floor", Median(floor_s) * 1000, "ms", Median(ours) * 1000, 2.0);
    }
    bwq::dos::SetDriveTable("");
    fs::remove_all(d);
  }

  if (run("start-up")) {
    std::fprintf(stderr, "start-up...\n");
    // The shell's first screen, as the floor program's bytes.
    std::string screen;
    {
      bench::RawChild c({shell.string()}, board.Home(), board.Drives());
      c.ReadUntilQuiet(100);
      screen = c.out;
    }
    const fs::path bytes = board.root / "screen.bytes";
    std::ofstream(bytes, std::ios::binary) << screen;
    std::vector<double> ours, theirs, dialog, ours_first, theirs_first;
    for (int i = 0; i < rounds * 2; ++i) {
      double first = 0;
      ours.push_back(bench::StartUpMs({shell.string()}, board.Home(), board.Drives(), &first));
      ours_first.push_back(first);
      theirs.push_back(
          bench::StartUpMs({floor.string(), bytes.string()}, board.Home(), "", &first));
      theirs_first.push_back(first);
      if (have_dialog) dialog.push_back(bench::StartUpMs(bench::kDialogMenu, board.root, ""));
    }
    Add("start-up to the last byte of the main screen", "screen_floor", Median(theirs), "ms",
        Median(ours), 1.2);
    Note("  the first byte", "screen_floor " + Format("%.2f ms", Median(theirs_first)),
         Format("%.2f ms", Median(ours_first)), "");
    if (have_dialog) {
      Note("  the same beside dialog --menu", "dialog " + Format("%.2f ms", Median(dialog)),
           Format("%.2f ms", Median(ours)), Format("%.2fx dialog", Median(ours) / Median(dialog)));
    }
    const fs::path stamped = fs::canonical("/proc/self/exe").parent_path() / "shell_start_steps";
    if (fs::exists(stamped)) steps_table = StartSteps(stamped, board, rounds * 2);
  }

  std::printf("floor_bench: %u cores, %d rounds (medians), release build expected\n\n",
              std::thread::hardware_concurrency(), rounds);
  g_table.Print();
  if (!steps_table.empty()) std::printf("\n%s", steps_table.c_str());
  fs::remove_all(board.root);
  return 0;
}
