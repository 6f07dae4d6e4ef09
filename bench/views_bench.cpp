// The record editor and Pack Users on users files of 1 k, 100 k and 1 M
// records of 256 bytes (on the real file system), each figure beside its
// anchor in the same rounds:
//
//   views_bench [--records N] [--rounds R]   (default the three sizes, 5
//                                             rounds; medians)
//
//   Enter -> list the shell on an 80x25 xterm-256color pty: Enter on "View/
//                 Chg Users" in the open "BW Views" menu until the list is on
//                 the terminal, with the entry's own delays (the backdrop's
//                 200 ms pause and the window's explosion, seven steps of
//                 5 ms) told apart from our own work, and the bytes sent;
//                 then F5 for the last record's name, Enter until its row
//                 is in the list; and "Pack Users" from Enter on the entry
//                 to its question (the count of the deleted records) and
//                 from the answer to done, beside cp + fsync
//   list open     the editor opens the file and draws its list into the
//                 screen memory (then Esc): our own work only, headless;
//                 what the user waits from Enter through a terminal adds
//                 the entry's backdrop pause and the window's opening,
//                 and the terminal's output
//   key @ 1, @ N  one Down key near the first record, one Up near the last
//   locate        the editor's search (F5) from the first record for the
//                 name of the last, and for a name no record holds (every
//                 key read once), beside reading the file in blocks with
//                 one memchr over each (the floor); both repeated on the
//                 smaller files
//   pack          from the answer to the question to done: the count of the
//                 records marked deleted (10%), then PackFile, flushed to
//                 the disk; beside cp of the file followed by an fsync of
//                 the copy; and the same up to the flush beside cp alone
//
// Works in a temporary directory under the system's, removed at the end.
// It prints tables and asserts nothing.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_pty.h"
#include "bench/bench_table.h"
#include "common/records.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/kit.h"
#include "shell/views/formats/layout.h"
#include "shell/views/pack.h"
#include "shell/views/record_editor.h"
#include "tests/rig/pty_terminal.h"
#include "tests/support/headless_host.h"

namespace fs = std::filesystem;
using namespace bwq;

namespace {

constexpr std::size_t kRecord = 256;
constexpr int kKeys = 2000;

// The users file's layout, as the [users] section of BWQuen.ini gives it.
constexpr std::pair<const char*, const char*> kUsersLayout[] = {
    {"file", "USERS.BBS"},
    {"record", "256"},
    {"key", "Name"},
    {"deleted", "Deleted"},
    {"field", "Name, string, 0, 36"},
    {"field", "City, string, 36, 26"},
    {"field", "Uploads, uint16, 62"},
    {"field", "Downloads, uint16, 64"},
    {"field", "Deleted, flag:0, 66"},
    {"field", "Balance, real, 67"},
    {"field", "Last Call, date, 73"},
};

layout::Layout UsersLayout() {
  layout::LayoutParser p("users", 1);
  int line = 2;
  for (auto [k, v] : kUsersLayout) p.Add(k, v, line++);
  auto l = p.Finish();
  if (!l) {
    std::fprintf(stderr, "layout: %s\n", p.Errors().front().what.c_str());
    std::exit(1);
  }
  return *l;
}

void WriteUsers(const std::string& path, long count) {
  std::vector<uint8_t> bytes(static_cast<std::size_t>(count) * kRecord, 0);
  for (long i = 0; i < count; ++i) {
    uint8_t* r = bytes.data() + static_cast<std::size_t>(i) * kRecord;
    SetShortString(r, 0, 35, "User Number " + std::to_string(i + 1));
    SetShortString(r, 36, 25, "Springfield");
    r[62] = static_cast<uint8_t>(i);
    r[64] = static_cast<uint8_t>(i * 3);
    r[66] = i % 10 == 5 ? 1 : 0;
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

double Seconds(const std::function<void()>& run) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One run of the editor on the keys queued by type, in the users editor's
// window.
double EditorRun(HeadlessHost& host, const layout::Layout& layout,
                 const std::function<void(HeadlessDevice&)>& type) {
  crt::Reset();
  InitWindows();
  OpenWindow(3, 4, 21, 74, MakeAttr(11, 1), MakeAttr(10, 4), 5, 8, 2, 0);
  type(host.device);
  host.device.Type("\x1b");
  double s = Seconds([&] { shell::views::RunRecordEditor(layout, {}); });
  CloseWindow();
  return s;
}

// Reading the file in blocks, one memchr over each: the floor of a pass
// over every key.
double ReadAndScan(const std::string& path) {
  return Seconds([&] {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    static std::vector<char> block(1 << 20);
    bool seen = false;
    for (;;) {
      const ssize_t n = read(fd, block.data(), block.size());
      if (n <= 0) break;
      seen = seen || std::memchr(block.data(), 0xFF, static_cast<std::size_t>(n)) != nullptr;
    }
    close(fd);
    if (seen) std::fprintf(stderr, "a byte 255 in the users file\n");
  });
}

// --- through a terminal ------------------------------------------------------

// The shell's board: its home C:\BW with the layout in BWQuen.ini, and the
// users file in the work directory C:\WORK.
struct Board {
  fs::path root;
  fs::path Home() const { return root / "bw"; }
  fs::path Users() const { return root / "work" / "USERS.BBS"; }
};

Board MakeBoard(const fs::path& root) {
  Board b{root};
  fs::create_directories(b.Home());
  fs::create_directories(root / "work");
  std::ofstream mnu(b.Home() / "BWQUEN.MNU", std::ios::binary);
  for (int i = 0; i < 15; ++i) {
    const MenuItemRecord item = DefaultMenuItem();
    mnu.write(reinterpret_cast<const char*>(item.bytes.data()),
              static_cast<std::streamsize>(item.bytes.size()));
  }
  ConfigRecord config = DefaultConfig();
  config.SetMenuPath("c:\\bw");
  config.SetWorkPath("c:\\work");
  std::ofstream(b.Home() / "BWQUEN.CFG", std::ios::binary)
      .write(reinterpret_cast<const char*>(config.bytes.data()),
             static_cast<std::streamsize>(config.bytes.size()));
  std::ofstream ini(b.Home() / "BWQuen.ini");
  ini << "[users]\n";
  for (auto [k, v] : kUsersLayout) ini << k << " = " << v << "\n";
  return b;
}

// The entry's own delays: the backdrop shows for 200 ms before the editor's
// window opens, which explodes in seven steps of ExplodeDelay / 100 ms
// (500 / 100) each.
constexpr double kEntryDelaysMs = 200 + 7 * 5;

struct Shown {
  std::vector<double> total_ms, backdrop_ms, bytes, locate_ms, count_ms, pack_ms;
};

// Rounds of Enter on "View/Chg Users" until the list of `records` records
// is on the terminal, a locate there and Esc back to the menu; then rounds
// of "Pack Users" on the file as it was; false when the shell did not get
// there.
bool ThroughTerminal(const fs::path& shell, const Board& board, long records, int rounds,
                     Shown& shown) {
  rig::ProgramOptions o;
  o.argv = {shell.string()};
  o.cwd = board.Home().string();
  o.env = {{"BWQ_DRIVES", "C=" + board.root.string()}, {"SHELL", "/bin/sh"}};
  rig::PtyTerminal t(o);
  if (!t.WaitForTextAt(25, 3, "Use <Arrow> keys")) return false;
  t.SendKey(rig::Key::kEnter);
  const std::string menu = "Menu of the Brinwold Data Files You can View/Change";
  if (!t.WaitForText(menu)) return false;
  const std::string title = " USERS.BBS: " + std::to_string(records) + " records";
  for (int round = 0; round < rounds; ++round) {
    bench::Settle(t, 50);
    const std::size_t b0 = t.BytesReceived();
    const int64_t t0 = bench::MonotonicNs();
    t.SendKey(rig::Key::kEnter);
    if (!t.WaitForText("< MAROWIND SOFTWARE >", 5000)) return false;
    shown.backdrop_ms.push_back(static_cast<double>(bench::MonotonicNs() - t0) / 1e6);
    // The key line is the list's lowest row, and the terminal is written
    // top down.
    if (!t.WaitUntil([&] { return t.HasText(title) && t.HasText(" Enter Open  F2 Add"); }, 10000)) {
      std::fprintf(stderr, "the list did not show:\n%s", t.Dump().c_str());
      return false;
    }
    shown.total_ms.push_back(static_cast<double>(bench::MonotonicNs() - t0) / 1e6);
    shown.bytes.push_back(static_cast<double>(t.BytesReceived() - b0));
    // F5 for the last record's name, from Enter on the typed name until its
    // row is in the list.
    const std::string n = std::to_string(records);
    t.SendKey(rig::Key::kF5);
    if (!t.WaitForText(" Locate Name:")) return false;
    t.Send("User Number " + n);
    if (!t.WaitForText("User Number " + n)) return false;
    bench::Settle(t, 20);
    const int64_t t1 = bench::MonotonicNs();
    t.Send("\r");
    if (!t.WaitForText(n + "  User Number " + n, 10000)) {
      std::fprintf(stderr, "the located record did not show:\n%s", t.Dump().c_str());
      return false;
    }
    shown.locate_ms.push_back(static_cast<double>(bench::MonotonicNs() - t1) / 1e6);
    t.SendKey(rig::Key::kEsc);
    if (!t.WaitUntil([&] { return !t.HasText(title) && t.HasText(menu); }, 5000)) return false;
  }
  // "Pack Users": the entry counts the records marked deleted before its
  // question, then packs on the answer.
  const fs::path original = board.root / "original";
  fs::copy_file(board.Users(), original, fs::copy_options::overwrite_existing);
  const std::string packed = " Packed: " + std::to_string(records - records / 10) + " records";
  for (int round = 0; round < rounds; ++round) {
    fs::copy_file(original, board.Users(), fs::copy_options::overwrite_existing);
    std::error_code ignored;
    fs::remove(board.root / "work" / "USERS.BAK", ignored);
    bench::Settle(t, 50);
    const int64_t t0 = bench::MonotonicNs();
    t.Send("p");
    if (!t.WaitForText(" Pack the users file now Y/N:", 60000)) {
      std::fprintf(stderr, "the question did not come:\n%s", t.Dump().c_str());
      return false;
    }
    shown.count_ms.push_back(static_cast<double>(bench::MonotonicNs() - t0) / 1e6);
    t.Send("y");
    if (!t.WaitForText("Y/N: y")) return false;
    bench::Settle(t, 20);
    const int64_t t1 = bench::MonotonicNs();
    t.Send("\r");
    if (!t.WaitForText(packed, 60000)) {
      std::fprintf(stderr, "the pack did not end:\n%s", t.Dump().c_str());
      return false;
    }
    shown.pack_ms.push_back(static_cast<double>(bench::MonotonicNs() - t1) / 1e6);
    t.Send(" ");
    if (!t.WaitUntil([&] { return !t.HasText(packed) && t.HasText(menu); }, 5000)) return false;
  }
  return true;
}

// The figures of one users file of `records` records, into table.
bool Measure(long records, int rounds, const fs::path& dir, const fs::path& shell,
             bench::Table& table) {
  Shown shown;
  bool through_pty = false;
  if (!shell.empty()) {
    const Board board = MakeBoard(dir / "board");
    WriteUsers(board.Users().string(), records);
    through_pty = ThroughTerminal(shell, board, records, std::max(rounds, 5), shown);
    std::error_code ignored;
    fs::remove_all(board.root, ignored);
  }
  const std::string users = (dir / "USERS.BBS").string();
  WriteUsers(users, records);
  const std::string original = (dir / "original").string();
  fs::copy_file(users, original, fs::copy_options::overwrite_existing);

  HeadlessHost host;
  const layout::Layout layout = UsersLayout();
  const std::string last_name = "User Number " + std::to_string(records);
  std::vector<double> opening, first, last, locate_last, locate_none, floor, pack, unflushed, cp,
      cp_sync;
  for (int round = 0; round < rounds; ++round) {
    // Every round on the whole file: the last one's pack left it without
    // its deleted records.
    fs::copy_file(original, users, fs::copy_options::overwrite_existing);
    opening.push_back(EditorRun(host, layout, [](HeadlessDevice&) {}));
    first.push_back((EditorRun(host, layout,
                               [](HeadlessDevice& d) {
                                 for (int k = 0; k < kKeys; ++k) d.TypeExtended(key::kDown);
                               }) -
                     opening.back()) /
                    kKeys);
    const double at_end =
        EditorRun(host, layout, [](HeadlessDevice& d) { d.TypeExtended(key::kEnd); });
    last.push_back((EditorRun(host, layout,
                              [](HeadlessDevice& d) {
                                d.TypeExtended(key::kEnd);
                                for (int k = 0; k < kKeys; ++k) d.TypeExtended(key::kUp);
                              }) -
                    at_end) /
                   kKeys);
    // The search itself, and the floor, repeated where the file is small
    // enough that one pass is lost in the clock's noise.
    const int reps = static_cast<int>(std::max(1L, 2000000 / records));
    {
      shell::views::RecordStore store(layout);
      if (store.Open(false) != 0) return false;
      for (auto [name, into] : {std::pair{last_name, &locate_last},
                                std::pair{std::string("nobody by that name"), &locate_none}}) {
        long found = 0;
        into->push_back(Seconds([&, n = name] {
                          for (int k = 0; k < reps; ++k)
                            found = shell::views::LocateKey(store, n, 0);
                        }) /
                        reps);
        if (found != (into == &locate_last ? records - 1 : -1)) {
          std::fprintf(stderr, "locate found %ld for %s\n", found, name.c_str());
          return false;
        }
      }
    }
    floor.push_back(Seconds([&] {
                      for (int k = 0; k < reps; ++k) ReadAndScan(users);
                    }) /
                    reps);

    fs::copy_file(original, users, fs::copy_options::overwrite_existing);
    shell::views::RecordStore store(layout);
    if (store.Open(true) != 0) return false;
    shell::views::PackResult result;
    long counted = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), sync_at;
    pack.push_back(Seconds([&] {
      int err = 0;
      counted = shell::views::CountDeleted(store, err);
      result = shell::views::PackFile(store, [&](shell::views::PackStep step) {
        if (step == shell::views::PackStep::kSync) sync_at = std::chrono::steady_clock::now();
        return 0;
      });
    }));
    unflushed.push_back(std::chrono::duration<double>(sync_at - start).count());
    if (result.error != 0 || result.removed != records / 10 || counted != records / 10) {
      std::fprintf(stderr, "pack failed: error %d, counted %ld, removed %ld\n", result.error,
                   counted, result.removed);
      return false;
    }
    const std::string copy = (dir / "copy").string();
    auto run_cp = [&] {
      pid_t pid = fork();
      if (pid == 0) {
        execlp("cp", "cp", original.c_str(), copy.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      int status = 0;
      waitpid(pid, &status, 0);
    };
    cp.push_back(Seconds(run_cp));
    fs::remove(copy);
    cp_sync.push_back(Seconds([&] {
      run_cp();
      int fd = open(copy.c_str(), O_RDONLY);
      fsync(fd);
      close(fd);
    }));
    fs::remove(copy);
  }
  const std::string n = records >= 1000000 ? std::to_string(records / 1000000) + " M"
                                           : std::to_string(records / 1000) + " k";
  const auto ms = [](double s) { return bench::Format("%.3f ms", s * 1e3); };
  const auto us = [](double s) { return bench::Format("%.1f us", s * 1e6); };
  if (through_pty) {
    const double total = Median(shown.total_ms);
    table.Note(n + " records: Enter -> list shown, through a pty", "", ms(total / 1e3), "",
               "none set");
    table.Note("  of it the entry's backdrop pause and explosion", "", ms(kEntryDelaysMs / 1e3), "",
               "kept (200 ms + 7 x 5 ms)");
    table.Note("  of it our own work (timer slack included)", "headless " + ms(Median(opening)),
               ms((total - kEntryDelaysMs) / 1e3), "", "none set");
    table.Note("  Enter -> backdrop shown", "", ms(Median(shown.backdrop_ms) / 1e3), "", "");
    table.Note("  bytes sent, Enter -> list shown", "",
               bench::Format("%.0f B", Median(shown.bytes)), "", "");
  }
  table.Note(n + " records: list open, headless", "", ms(Median(opening)), "", "(our work alone)");
  table.Note("  key @ 1", "", us(Median(first)), "", "");
  table.Note("  key @ " + std::to_string(records), "", us(Median(last)), "", "");
  // Microseconds on the small files, whose passes take a few.
  const bool small = records < 100000;
  const double scale = small ? 1e6 : 1e3;
  const char* unit = small ? "us" : "ms";
  table.Add("  locate the last record", "read + memchr", Median(floor) * scale, unit,
            Median(locate_last) * scale, 2.0);
  if (through_pty) {
    const double pty_ms = Median(shown.locate_ms);
    table.Note("  the same through the pty, Enter -> shown",
               "read + memchr " + bench::Format("%.3f ms", Median(floor) * 1e3),
               bench::Format("%.2f ms", pty_ms),
               bench::Format("%.2fx", pty_ms / (Median(floor) * 1e3)), "none set");
  }
  table.Add("  locate a name no record holds", "read + memchr", Median(floor) * scale, unit,
            Median(locate_none) * scale, 2.0);
  table.Note("  pack, count included", "cp + fsync " + ms(Median(cp_sync)), ms(Median(pack)),
             bench::Format("%.2fx", Median(pack) / Median(cp_sync)), "none set");
  table.Note("  the same up to the flush", "cp " + ms(Median(cp)), ms(Median(unflushed)),
             bench::Format("%.2fx", Median(unflushed) / Median(cp)), "none set");
  if (through_pty) {
    const double count = Median(shown.count_ms), packing = Median(shown.pack_ms);
    table.Note("  pack through the pty, entry -> question (the count)", "", ms(count / 1e3), "",
               "");
    table.Note("  pack through the pty, answer -> done", "", ms(packing / 1e3), "", "");
    table.Note("  pack through the pty, the two", "cp + fsync " + ms(Median(cp_sync)),
               ms((count + packing) / 1e3),
               bench::Format("%.2fx", (count + packing) / 1e3 / Median(cp_sync)), "none set");
  }
  fs::remove(users);
  fs::remove(original);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {1000, 100000, 1000000};
  int rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--records") == 0) sizes = {std::max(10L, std::atol(argv[i + 1]))};
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  std::string pattern = (fs::temp_directory_path() / "bwq-views-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  const fs::path saved = fs::current_path();
  fs::current_path(dir);
  // The shell beside the benchmarks, for the figures through a terminal.
  fs::path shell = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "bwquen35";
  if (!fs::exists(shell)) {
    std::fprintf(stderr, "%s not built: nothing through a terminal\n", shell.c_str());
    shell.clear();
  }
  bench::Table table;
  bool ok = true;
  for (long records : sizes) {
    std::fprintf(stderr, "%ld records...\n", records);
    ok = ok && Measure(records, rounds, dir, shell, table);
  }
  std::printf(
      "views_bench: %u cores, %d rounds (medians), records of %zu bytes, release build "
      "expected\n\n",
      std::thread::hardware_concurrency(), rounds, kRecord);
  table.Print();
  fs::current_path(saved);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return ok ? 0 : 1;
}
