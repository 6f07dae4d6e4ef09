// The terminal back end's figures beside their goals, measured on the real
// shell in a pseudo-terminal (80x25, xterm-256color), with Debian's
// `dialog --menu` as the yardstick where it is installed:
//
//   - start-up: from fork to the last byte of the first main screen, shell
//     and dialog taken in turns, medians and their ratio;
//   - bytes per key: what one key sends, divided by the fewest bytes that
//     make the same change (worked out from the screens before and after:
//     the changed cells, the cheapest cursor motion to them, one SGR per
//     run of one colour);
//   - idle: bytes and wake-ups per second with the clock running;
//   - child exit to the last byte of the repainted menu screen.
//
//   terminal_goals_bench [runs]      (21 by default)
//
// It prints; it asserts nothing.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_pty.h"
#include "common/records.h"
#include "tests/rig/pty_terminal.h"

namespace fs = std::filesystem;

namespace {

using bench::kDialogMenu;
using bench::Median;
using bench::MonotonicNs;
using bench::RawChild;
using bench::Settle;
using bench::StartUpMs;
using bench::VoluntarySwitches;
using bwq::rig::Key;
using bwq::rig::PtyTerminal;

// --- the board --------------------------------------------------------------

struct Board {
  fs::path root;
  fs::path Home() const { return root / "bw"; }
  std::string Drives() const { return "C=" + root.string(); }
};

// A board whose first user program ("A-stamp") writes the monotonic time
// at its end into root/stamp, through this program's --stamp.
Board MakeBoard() {
  std::string pattern = (fs::temp_directory_path() / "bwq-goals-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::exit(1);
  Board b{pattern};
  fs::create_directories(b.Home());
  fs::create_directories(b.root / "PROG");
  fs::create_directories(b.root / "BBS");
  std::ofstream mnu(b.Home() / "Bwquen.Mnu", std::ios::binary);
  for (int i = 0; i < 15; ++i) {
    bwq::MenuItemRecord item = bwq::DefaultMenuItem();
    item.SetDisplayName(std::string(1, static_cast<char>('A' + i)) + "-stamp");
    item.SetFilePath("C:\\PROG");
    item.SetFileName("stamp.exe");
    mnu.write(reinterpret_cast<const char*>(item.bytes.data()),
              static_cast<std::streamsize>(item.bytes.size()));
  }
  bwq::ConfigRecord config = bwq::DefaultConfig();
  config.SetMenuPath("C:\\bw");
  config.SetBbsPath("C:\\BBS");
  std::ofstream cfg(b.Home() / "BWQuen.CFG", std::ios::binary);
  cfg.write(reinterpret_cast<const char*>(config.bytes.data()),
            static_cast<std::streamsize>(config.bytes.size()));
  const fs::path self = fs::canonical("/proc/self/exe");
  std::ofstream(b.root / "PROG" / "stamp") << "#!/bin/sh\nexec '" << self.string() << "' --stamp '"
                                           << (b.root / "stamp").string() << "'\n";
  fs::permissions(b.root / "PROG" / "stamp", fs::perms::owner_all);
  return b;
}

int Stamp(const char* file) {
  const std::string tmp = std::string(file) + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "w");
  if (!out) return 1;
  std::fprintf(out, "%lld\n", static_cast<long long>(MonotonicNs()));
  std::fclose(out);
  return std::rename(tmp.c_str(), file) == 0 ? 0 : 1;
}

// --- start-up ---------------------------------------------------------------

// --- bytes per key ----------------------------------------------------------

// The fewest bytes an xterm-256color needs to go from one screen to another.
class Minimum {
 public:
  using Grid = std::vector<bwq::rig::Cell>;

  static Grid Snapshot(const PtyTerminal& t) {
    Grid g;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) g.push_back(t.At(r, c));
    }
    return g;
  }

  // cursor: where the cursor stands before (1-based), shown after or not,
  // and where (1-based) it must stand after when shown.
  static std::size_t Bytes(const Grid& before, const Grid& after, int row0, int col0,
                           bool shown_before, bool shown_after, int row1, int col1) {
    std::size_t total = 0;
    int row = row0 - 1, col = col0 - 1;  // -1: unknown
    bool have_pen = false;
    Pen pen;
    if (shown_before != shown_after) total += 6;  // ESC [ ? 25 l / h
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        const bwq::rig::Cell& a = before[static_cast<std::size_t>(r * 80 + c)];
        const bwq::rig::Cell& b = after[static_cast<std::size_t>(r * 80 + c)];
        if (Same(a, b)) continue;
        if (row != r || col != c) total += Move(after, row, col, r, c, have_pen, pen);
        const Pen p = PenOf(b);
        if (!have_pen || !(p == pen)) total += SgrBytes(have_pen ? &pen : nullptr, p);
        pen = p;
        have_pen = true;
        total += b.utf8.size();
        row = r;
        col = c + 1;
        if (col >= 80) row = col = -1;
      }
    }
    if (shown_after && (row != row1 - 1 || col != col1 - 1)) {
      total += Move(after, row, col, row1 - 1, col1 - 1, false, pen);
    }
    return total;
  }

 private:
  struct Pen {
    int fg, bg;
    bool bold, blink, reverse, underline;
    bool operator==(const Pen&) const = default;
  };
  static Pen PenOf(const bwq::rig::Cell& c) {
    return {c.fg, c.bg, c.bold, c.blink, c.reverse, c.underline};
  }
  static bool Same(const bwq::rig::Cell& a, const bwq::rig::Cell& b) {
    return a.utf8 == b.utf8 && PenOf(a) == PenOf(b) && a.default_bg == b.default_bg;
  }
  static std::size_t Digits(int n) { return std::to_string(n).size(); }
  // The SGR parameter's length for a DOS colour as xterm-256color takes it.
  static std::size_t ColourParam(int dos, bool fg) {
    if (dos == 6) return 8;  // 38;5;130
    if (dos < 0 || dos > 15) return 2;
    return dos >= 8 && !fg ? 3 : 2;  // 30-37, 90-97, 40-47 (100-107)
  }
  static std::size_t SgrBytes(const Pen* from, const Pen& to) {
    std::size_t params = 0, n = 0;
    auto add = [&](std::size_t len) {
      params += len;
      ++n;
    };
    bool reset = !from || (from->bold && !to.bold) || (from->blink && !to.blink) ||
                 (from->reverse && !to.reverse) || (from->underline && !to.underline);
    if (reset && from) add(1);
    if (to.bold && (reset || !from->bold)) add(1);
    if (to.blink && (reset || !from->blink)) add(1);
    if (to.reverse && (reset || !from->reverse)) add(1);
    if (to.underline && (reset || !from->underline)) add(1);
    if (reset || from->fg != to.fg) add(ColourParam(to.fg, true));
    if (reset || from->bg != to.bg) add(ColourParam(to.bg, false));
    if (n == 0) return 0;
    return 3 + params + (n - 1);  // ESC [ ... m with n - 1 semicolons
  }
  static std::size_t Move(const Grid& after, int row, int col, int r, int c, bool have_pen,
                          const Pen& pen) {
    const std::size_t cup = 4 + Digits(r + 1) + Digits(c + 1);  // ESC [ r ; c H
    if (row < 0 || col < 0) return cup;
    auto across = [&](int from, int to) -> std::size_t {
      if (from == to) return 0;
      std::size_t best = 3 + Digits(to + 1);  // ESC [ c G
      if (to > from) {
        best = std::min(best, 3 + Digits(to - from));  // ESC [ n C
        // The cells in between once more, where they show in the pen.
        std::size_t cells = 0;
        bool ok = have_pen;
        for (int k = from; k < to && ok; ++k) {
          const bwq::rig::Cell& x = after[static_cast<std::size_t>(r * 80 + k)];
          ok = PenOf(x) == pen;
          cells += x.utf8.size();
        }
        if (ok) best = std::min(best, cells);
      } else {
        best = std::min<std::size_t>(best, static_cast<std::size_t>(from - to));  // BS
        best = std::min(best, 3 + Digits(from - to));                             // ESC [ n D
      }
      return best;
    };
    std::size_t down = 0;
    const int d = r - row;
    if (d > 0) down = std::min<std::size_t>(static_cast<std::size_t>(d), 3 + Digits(d));
    if (d < 0) down = std::min(3 + Digits(-d), 3 + Digits(r + 1));
    std::size_t h = across(col, c);
    if (c < col) h = std::min(h, 1 + (c == 0 ? 0 : across(0, c)));  // CR first
    return std::min(cup, down + h);
  }
};

// Waits for the clock's next tick (at most a little over a second), so that
// a key sent now has the second to itself.
void AfterTick(PtyTerminal& t) {
  const std::size_t b = t.BytesReceived();
  t.WaitUntil([&] { return t.BytesReceived() != b; }, 1100);
  Settle(t, 20);
}

struct KeyFigure {
  std::string what;
  double sent = 0, minimum = 0;  // medians
  double Ratio() const { return minimum > 0 ? sent / minimum : 0; }
};

// The key sent samples times, each measured alone; nothing when the
// screen did not change.
KeyFigure MeasureKey(PtyTerminal& t, const std::string& what, const std::string& key, int samples,
                     bool clock) {
  std::vector<double> sent, minimum, ratio;
  for (int i = 0; i < samples; ++i) {
    if (clock) AfterTick(t);
    Settle(t, 30);
    const Minimum::Grid before = Minimum::Snapshot(t);
    const int row = t.CursorRow(), col = t.CursorCol();
    const bool shown = t.CursorVisible();
    const std::size_t b0 = t.BytesReceived();
    t.Send(key);
    t.WaitUntil([&] { return t.BytesReceived() != b0; }, 2000);
    Settle(t, 60);
    const Minimum::Grid after = Minimum::Snapshot(t);
    const std::size_t m = Minimum::Bytes(before, after, row, col, shown, t.CursorVisible(),
                                         t.CursorRow(), t.CursorCol());
    if (m == 0) continue;
    sent.push_back(static_cast<double>(t.BytesReceived() - b0));
    minimum.push_back(static_cast<double>(m));
  }
  return {what, Median(sent), Median(minimum)};
}

bwq::rig::ProgramOptions ShellOn(const fs::path& shell, const Board& board) {
  bwq::rig::ProgramOptions o;
  o.argv = {shell.string()};
  o.cwd = board.Home().string();
  o.env = {{"BWQ_DRIVES", board.Drives()}, {"SHELL", "/bin/sh"}};
  return o;
}

bool WaitMain(PtyTerminal& t) {
  return t.WaitForTextAt(25, 3, "Use <Arrow> keys") && t.WaitForTextAt(19, 22, "This Version For:");
}

// --- idle and child exit ----------------------------------------------------

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--stamp") return Stamp(argv[2]);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  const fs::path shell =
      fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "bwquen35";
  if (!fs::exists(shell)) {
    std::printf("%s not built: nothing to measure\n", shell.c_str());
    return 0;
  }
  const bool have_dialog = access(kDialogMenu[0].c_str(), X_OK) == 0;
  const Board board = MakeBoard();

  std::fprintf(stderr, "start-up...\n");
  // Start-up, in turns.
  std::vector<double> ours, theirs;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(StartUpMs({shell.string()}, board.Home(), board.Drives()));
    if (have_dialog) theirs.push_back(StartUpMs(kDialogMenu, board.root, ""));
  }
  const double start = Median(ours), start_dialog = Median(theirs);

  std::fprintf(stderr, "bytes per key...\n");
  // Bytes per key.
  std::vector<KeyFigure> keys;
  {
    PtyTerminal t(ShellOn(shell, board));
    if (!WaitMain(t)) {
      std::printf("the main screen did not appear:\n%s", t.Dump().c_str());
      fs::remove_all(board.root);
      return 1;
    }
    keys.push_back(MeasureKey(t, "Right on the bar", bwq::rig::KeyBytes(Key::kRight), 4, true));
    t.SendKey(Key::kHome);
    Settle(t, 100);
    t.Send("r");
    t.WaitForText("O-stamp");
    Settle(t, 100);
    keys.push_back(
        MeasureKey(t, "Down in \"Run Your Prgs\"", bwq::rig::KeyBytes(Key::kDown), 6, false));
    t.SendKey(Key::kEsc);
    Settle(t, 100);
    t.Send("d");
    t.WaitForText("< Utilities Menu >");
    Settle(t, 100);
    keys.push_back(
        MeasureKey(t, "Down in \"DOS Utils\"", bwq::rig::KeyBytes(Key::kDown), 6, false));
    t.SendKey(Key::kHome);
    Settle(t, 60);
    t.SendKey(Key::kEnter);
    t.WaitForText(" Enter Drive To Check:");
    Settle(t, 100);
    keys.push_back(MeasureKey(t, "a typed character in a dialog", "c", 1, false));
  }
  KeyFigure dialog_down{"dialog: Down in its menu"};
  if (have_dialog) {
    bwq::rig::ProgramOptions o;
    o.argv = kDialogMenu;
    o.cwd = board.root.string();
    PtyTerminal t(o);
    t.WaitForText("DOS Utils");
    Settle(t, 200);
    // dialog turns on the application keys: Down comes as ESC O B.
    dialog_down = MeasureKey(t, dialog_down.what, "\x1bOB", 4, false);
  }

  std::fprintf(stderr, "idle...\n");
  // Idle on the main screen, the clock running.
  // A whole minute: a window of seconds would count one minute's rollover
  // (more cells of the clock) as much as many ordinary seconds.
  const int idle_seconds = 60;
  double idle_bytes = 0, idle_wakeups = 0;
  {
    PtyTerminal t(ShellOn(shell, board));
    WaitMain(t);
    Settle(t, 200);
    const std::size_t b0 = t.BytesReceived();
    const long w0 = VoluntarySwitches(t.Pid());
    t.WaitUntil([] { return false; }, idle_seconds * 1000);
    idle_bytes = static_cast<double>(t.BytesReceived() - b0) / idle_seconds;
    idle_wakeups = static_cast<double>(VoluntarySwitches(t.Pid()) - w0) / idle_seconds;
  }

  std::fprintf(stderr, "child exit...\n");
  // Child exit to the repainted menu.
  std::vector<double> back_ms;
  {
    RawChild c({shell.string()}, board.Home(), board.Drives());
    c.WaitFor("This Version For:", 5000);
    c.ReadUntilQuiet(100, 100);
    c.Send("r");
    c.WaitFor("O-stamp", 5000);
    c.ReadUntilQuiet(100, 100);
    const fs::path stamp = board.root / "stamp";
    for (int i = 0; i < runs; ++i) {
      fs::remove(stamp);
      c.Send("a");
      const int64_t end = MonotonicNs() + int64_t{5000} * 1000000;
      while (!fs::exists(stamp) && MonotonicNs() < end) c.Read(1);
      if (!fs::exists(stamp)) break;
      c.ReadUntilQuiet(100, 1000);
      long long exit_ns = 0;
      std::ifstream(stamp) >> exit_ns;
      back_ms.push_back(static_cast<double>(c.last_ns - exit_ns) / 1e6);
    }
  }
  fs::remove_all(board.root);

  std::printf("terminal_goals_bench: %u cores, %d runs, 80x25 xterm-256color pseudo-terminal\n\n",
              std::thread::hardware_concurrency(), runs);
  std::printf("| %-44s | %-30s | %-22s | %-8s | %-4s |\n", "Figure", "bwquen35", "Yardstick",
              "Goal", "Met");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(32, '-').c_str(),
              std::string(24, '-').c_str(), std::string(10, '-').c_str(),
              std::string(6, '-').c_str());
  auto row = [](const std::string& figure, const char* ours_text, const char* yardstick,
                const char* goal, bool met) {
    std::printf("| %-44s | %-30s | %-22s | %-8s | %-4s |\n", figure.c_str(), ours_text, yardstick,
                goal, met ? "yes" : "no");
  };
  char a[64], b[64];
  std::snprintf(a, sizeof a, "%.2f ms", start);
  if (have_dialog) {
    std::snprintf(b, sizeof b, "dialog %.2f ms", start_dialog);
    std::snprintf(a, sizeof a, "%.2f ms = %.2fx dialog", start, start / start_dialog);
  } else {
    std::snprintf(b, sizeof b, "dialog not installed");
  }
  row("start-up to the last byte of the main screen", a, b, "<=0.75x",
      have_dialog && start > 0 && start <= 0.75 * start_dialog);
  for (const KeyFigure& k : keys) {
    std::snprintf(a, sizeof a, "%.0f/%.0f = %.2f", k.sent, k.minimum, k.Ratio());
    if (have_dialog && k.what.rfind("Down", 0) == 0) {
      std::snprintf(b, sizeof b, "dialog %.0f/%.0f = %.2f", dialog_down.sent, dialog_down.minimum,
                    dialog_down.Ratio());
    } else {
      b[0] = 0;
    }
    row("bytes/minimum: " + k.what, a, b, "<=1.1", k.minimum > 0 && k.Ratio() <= 1.1);
  }
  std::snprintf(a, sizeof a, "%.1f B/s, %.1f wake-ups/s", idle_bytes, idle_wakeups);
  row("idle with the clock running", a, "", "<=12 B/s", idle_bytes <= 12);
  std::snprintf(a, sizeof a, "%.2f ms (median of %zu)", Median(back_ms), back_ms.size());
  row("child exit -> menu screen repainted", a, "", "<=1.0 ms",
      !back_ms.empty() && Median(back_ms) <= 1.0);
  return 0;
}
