// A headless run of the shell: virtual time, a fake DOS clock, a temporary
// drive C holding the shell's directory, and a device that keeps every
// screen it was given to present.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/exec.h"
#include "platform/dos/paths.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "shell/clock.h"
#include "shell/shell_state.h"
#include "tests/support/fake_dos_clock.h"
#include "tests/support/headless_host.h"
#include "tests/support/scratch.h"
#include "tests/support/screen_rows.h"

namespace bwq::testing {

// A presented screen and the virtual time it was presented at.
struct Frame {
  int64_t at_ms = 0;
  int rows = 25;
  std::vector<uint8_t> bytes;

  // All three readers take rows and columns counted from 1, over rows of 80 cells with two bytes
  // each: the character, then its attribute. Row 2, column 3 is therefore byte ((2 - 1) * 80 + 3 -
  // 1) * 2 = 164, with its attribute at 165.
  std::string Text(int row, int col, int n) const { return Cells(bytes, row, col, n); }
  uint8_t Char(int row, int col) const { return bytes[((row - 1) * 80 + col - 1) * 2]; }
  uint8_t Attr(int row, int col) const { return bytes[((row - 1) * 80 + col - 1) * 2 + 1]; }
  bool Shows(int row, std::string_view text) const {
    return Text(row, 1, 80).find(text) != std::string::npos;
  }
};

class RecordingDevice : public HeadlessDevice {
 public:
  explicit RecordingDevice(VirtualTime& time) : HeadlessDevice(time), time_(time) {}
  // The bytes are copied, not referred to, so a frame keeps what was shown even after the shell
  // draws over the screen.
  void Present(const ScreenMemory& screen) override {
    HeadlessDevice::Present(screen);
    frames.push_back({time_.now_ms, screen.Rows(),
                      std::vector<uint8_t>(screen.Data(), screen.Data() + screen.Size())});
  }
  void Idle(int ms) override {
    ++idles;
    HeadlessDevice::Idle(ms);
  }
  int AvailableRows() override { return available_rows; }

  // The first frame that satisfies pred, or null.
  const Frame* Find(const std::function<bool(const Frame&)>& pred) const {
    // Frames are searched in the order they were presented. The pointer leads into the vector, so
    // it holds only until another frame is added or the frames are cleared.
    for (const Frame& f : frames) {
      if (pred(f)) return &f;
    }
    return nullptr;
  }

  std::vector<Frame> frames;
  int idles = 0;
  int available_rows = 25;

 private:
  VirtualTime& time_;
};

// BWQuen.Mnu with count records named by name(i) (i from 0).
inline void WriteMenuFile(const std::filesystem::path& path, int count,
                          const std::function<std::string(int)>& name) {
  // The records follow one another with no header, so a count of 0 writes an empty file.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    MenuItemRecord r = DefaultMenuItem();
    r.SetDisplayName(name(i));
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  }
  WriteBytes(path, bytes);
}

inline void WriteConfigFile(const std::filesystem::path& path, std::string_view menu_path) {
  ConfigRecord c = DefaultConfig();
  c.SetMenuPath(menu_path);
  WriteBytes(path, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
}

// What became of a run of the shell.
struct Outcome {
  // The code and report are filled in only for kEnded; a default Outcome means a normal return.
  enum Kind { kReturned, kWaitingForKey, kEnded } kind = kReturned;
  int code = 0;
  std::string report;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the scratch directory must exist before its paths are formed, and the old
    // current directory is noted before the test moves into home.
    host.UseDevice(device);
    host.UseClock(&clock);
    scratch.emplace("bwq-shell");
    root = scratch->path();
    home = root / "bw";
    std::filesystem::create_directories(home);
    dos::SetDriveTable("C=" + root.string());
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(home);
    host.UseExec([this](std::string_view program, std::string_view tail, const dos::ExecOptions&) {
      // Each call is kept as "program|tail@milliseconds", in virtual time. Without an on_exec the
      // call yields -1.
      execs.push_back(std::string(program) + "|" + std::string(tail) + "@" +
                      std::to_string(host.time.now_ms));
      return on_exec ? on_exec(program) : -1;
    });
  }

  void TearDown() override {
    // The exit procedures run first, while the files, clock and directory they may use are still
    // in place. The current directory is moved out of the scratch tree before that is given up.
    RunExitProcs();
    shell::MenuFile.Close();
    shell::ConfigFile.Close();
    std::filesystem::current_path(old_cwd);
    scratch.reset();
    host.UseClock(nullptr);
    dos::SetDriveTable("");
    host.UseExec({});
    shell::ResetClockCounters();
  }

  void WriteDefaultFiles() {
    WriteMenuFile(home / "BWQUEN.MNU", 15, [](int i) { return "Prog " + std::to_string(i + 1); });
    WriteConfigFile(home / "bwquen.cfg", "c:\\bw");
  }

  Outcome Run(const std::vector<std::string>& args = {}) {
    // Both exceptions become results: OutOfKeys means the shell still wanted a key after the typed
    // ones were spent.
    try {
      shell::RunShell(args);
      return {};
    } catch (const OutOfKeys&) {
      return {Outcome::kWaitingForKey, 0, {}};
    } catch (const ProgramEnd& e) {
      return {Outcome::kEnded, e.code, e.report};
    }
  }

  // The host is declared before the device because the device is built on the host's time.
  HeadlessHost host;
  RecordingDevice device{host.time};
  dos::FakeDosClock clock{dos::Date{1991, 3, 5, 2}, dos::Time{9, 5, 7, 0}};
  std::optional<ScratchDir> scratch;  // made afresh by each SetUp
  std::filesystem::path root, home, old_cwd;
  std::vector<std::string> execs;
  std::function<int(std::string_view)> on_exec;
};

}  // namespace bwq::testing
