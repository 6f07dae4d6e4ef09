// The record editor and Pack Users on a users file of many records
// (headless, on the real file system):
//
//   views_bench [--records N] [--rounds R]   (default 100000 records of 256
//                                             bytes, 5 rounds; the median
//                                             round counts)
//
//   list open   the editor opens the file and shows its list (then Esc)
//   key @ 1     one Down key near the first record
//   key @ N     one Up key near the last record
//   locate      F5 for a name that no record holds: every key read once
//   pack        PackFile (10% of the records marked deleted), flushed to
//               the disk; "pack, no flush" the same up to the flush
//   cp          cp of the same file (left in the page cache)
//   cp + fsync  the same, then flushed to the disk like the pack
//
// Works in a temporary directory under the system's, removed at the end.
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
#include <vector>

#include "common/layout.h"
#include "common/records.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/kit.h"
#include "shell/views/pack.h"
#include "shell/views/record_editor.h"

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

}  // namespace

int main(int argc, char** argv) {
  long records = 100000;
  int rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--records") == 0) records = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  std::string pattern = (fs::temp_directory_path() / "bwq-views-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  const fs::path saved = fs::current_path();
  fs::current_path(dir);
  const std::string users = (dir / "USERS.BBS").string();
  WriteUsers(users, records);
  const std::string original = (dir / "original").string();
  fs::copy_file(users, original);

  HeadlessHost host;
  const layout::Layout layout = UsersLayout();
  std::vector<double> opening, first, last, locate, pack, unflushed, cp, cp_sync;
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
    locate.push_back(EditorRun(host, layout,
                               [](HeadlessDevice& d) {
                                 d.TypeExtended(key::kF5);
                                 d.Type("nobody by that name\r");
                               }) -
                     opening.back());

    fs::copy_file(original, users, fs::copy_options::overwrite_existing);
    shell::views::RecordStore store(layout);
    if (store.Open(true) != 0) return 1;
    shell::views::PackResult result;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), sync_at;
    pack.push_back(Seconds([&] {
      result = shell::views::PackFile(store, [&](shell::views::PackStep step) {
        if (step == shell::views::PackStep::kSync) sync_at = std::chrono::steady_clock::now();
        return 0;
      });
    }));
    unflushed.push_back(std::chrono::duration<double>(sync_at - start).count());
    if (result.error != 0 || result.removed != records / 10) {
      std::fprintf(stderr, "pack failed: error %d, removed %ld\n", result.error, result.removed);
      return 1;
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

  std::printf("users file: %ld records of %zu bytes (%.1f MiB), median of %d rounds\n", records,
              kRecord, static_cast<double>(records) * kRecord / (1024.0 * 1024.0), rounds);
  std::printf("%-12s %12s\n", "step", "time");
  std::printf("%-12s %9.3f ms\n", "list open", Median(opening) * 1e3);
  std::printf("%-12s %9.1f us\n", "key @ 1", Median(first) * 1e6);
  std::printf("%-12s %9.1f us\n", ("key @ " + std::to_string(records)).c_str(), Median(last) * 1e6);
  std::printf("%-12s %9.3f ms\n", "locate", Median(locate) * 1e3);
  std::printf("%-12s %9.3f ms\n", "pack", Median(pack) * 1e3);
  std::printf("%-12s %9.3f ms\n", "pack, no flush", Median(unflushed) * 1e3);
  std::printf("%-12s %9.3f ms\n", "cp", Median(cp) * 1e3);
  std::printf("%-12s %9.3f ms\n", "cp + fsync", Median(cp_sync) * 1e3);
  std::printf("pack / (cp + fsync)   %6.2f\n", Median(pack) / Median(cp_sync));
  std::printf("pack, no flush / cp   %6.2f\n", Median(unflushed) / Median(cp));

  fs::current_path(saved);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return 0;
}
