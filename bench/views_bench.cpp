// The record editor and Pack Users on users files of 1 k, 100 k and 1 M
// records of 256 bytes (headless, on the real file system), each figure
// beside its anchor in the same rounds:
//
//   views_bench [--records N] [--rounds R]   (default the three sizes, 5
//                                             rounds; medians)
//
//   list open     the editor opens the file and draws its list into the
//                 screen memory (then Esc): our own work only, headless;
//                 what the user waits from Enter through a terminal adds
//                 the entry's backdrop pause and the window's opening,
//                 and the terminal's output
//   key @ 1, @ N  one Down key near the first record, one Up near the last
//   locate        F5 for the name of the last record, and for a name no
//                 record holds (every key read once), beside reading the
//                 file in blocks with one memchr over each (the floor)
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

#include "bench/bench_table.h"
#include "common/records.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/kit.h"
#include "shell/views/formats/layout.h"
#include "shell/views/pack.h"
#include "shell/views/record_editor.h"
#include "tests/support/headless_host.h"

namespace fs = std::filesystem;
using namespace bwq;

namespace {

constexpr std::size_t kRecord = 256;
constexpr int kKeys = 2000;

layout::Layout UsersLayout() {
  layout::LayoutParser p("users", 1);
  int line = 2;
  for (auto [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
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
       }) {
    p.Add(k, v, line++);
  }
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

// The figures of one users file of `records` records, into table.
bool Measure(long records, int rounds, const fs::path& dir, bench::Table& table) {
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
    for (auto [name, into] : {std::pair{last_name, &locate_last},
                              std::pair{std::string("nobody by that name"), &locate_none}}) {
      into->push_back(EditorRun(host, layout,
                                [&, n = name](HeadlessDevice& d) {
                                  d.TypeExtended(key::kF5);
                                  d.Type(n + "\r");
                                }) -
                      opening.back());
    }
    floor.push_back(ReadAndScan(users));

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
  table.Note(n + " records: list open, headless", "", ms(Median(opening)), "", "(our work alone)");
  table.Note("  key @ 1", "", us(Median(first)), "", "");
  table.Note("  key @ " + std::to_string(records), "", us(Median(last)), "", "");
  table.Add("  locate the last record", "read + memchr", Median(floor) * 1e3, "ms",
            Median(locate_last) * 1e3, 2.0);
  table.Add("  locate a name no record holds", "read + memchr", Median(floor) * 1e3, "ms",
            Median(locate_none) * 1e3, 2.0);
  table.Note("  pack, count included", "cp + fsync " + ms(Median(cp_sync)), ms(Median(pack)),
             bench::Format("%.2fx", Median(pack) / Median(cp_sync)), "none set");
  table.Note("  the same up to the flush", "cp " + ms(Median(cp)), ms(Median(unflushed)),
             bench::Format("%.2fx", Median(unflushed) / Median(cp)), "none set");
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
  bench::Table table;
  bool ok = true;
  for (long records : sizes) {
    std::fprintf(stderr, "%ld records...\n", records);
    ok = ok && Measure(records, rounds, dir, table);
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
