// What the editor tests share: a fresh temporary working directory per test,
// a run of an editor to its end or to the point where it waits for a key the
// script does not have, and reading the main window back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "tests/platform/other_node_lock.h"
#include "tests/support/headless_host.h"
#include "tests/support/scratch.h"
#include "tests/support/screen_rows.h"

namespace bwq::testing {

// The main window of both editors: box at row 2, column 5, 73 wide, 21 high.
constexpr int kInsideTop = 3;
constexpr int kInsideLeft = 6;
constexpr int kInsideWidth = 71;

// Screen cells as UTF-8, trailing blanks dropped.
inline std::string ScreenText(int row, int col, int width) {
  std::string cells = Cells(row, col, width);
  cells.erase(cells.find_last_not_of(' ') + 1);
  return Cp437ToUtf8(cells);
}

// Inside row of the main window, counted from 1.
inline std::string InsideRow(int row) {
  return ScreenText(kInsideTop + row - 1, kInsideLeft, kInsideWidth);
}

// Inside rows of the main window from first_row (counted from 1) against
// golden lines, blanks after each line's text.
inline ::testing::AssertionResult InsideIs(int first_row, const std::vector<std::string>& lines) {
  return BoxIs(kInsideTop + first_row - 1, kInsideLeft, kInsideLeft + kInsideWidth - 1, lines);
}

inline std::string ScreenRow(int row) {
  return ScreenText(row, 1, ScreenMemory::kCols);
}

// How an editor run ended.
struct RunResult {
  bool waiting = false;  // still waiting for a key when the script ran out
  int code = -1;         // exit code of an end
  std::string report;
};

inline RunResult RunEditor(const std::function<void()>& editor) {
  RunResult result;
  try {
    editor();
    result.code = 0;
  } catch (const ProgramEnd& end) {
    result.code = end.code;
    result.report = end.report;
  } catch (const OutOfKeys&) {
    result.waiting = true;
  }
  return result;
}

// Bytes 0, 1, 2, ... wrapping at 256: every byte of a file differs from its
// neighbours, so a byte that moves or changes shows.
inline Bytes Pattern(std::size_t size, uint8_t seed = 0) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

// A headless device that notes what the main window's first inside row
// showed while the program paused.
class PauseWatchingDevice : public HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  void Idle(int ms) override {
    pauses.push_back({InsideRow(1), ms});
    HeadlessDevice::Idle(ms);
  }
  struct Pause {
    std::string first_row;
    int ms;
  };
  std::vector<Pause> pauses;

  int MsShowing(const std::string& text) const {
    int total = 0;
    for (const Pause& p : pauses)
      if (p.first_row == text) total += p.ms;
    return total;
  }
};

// A headless device that notes what one screen row showed at each pause,
// and when, and may answer a text there with keys (as the sysop would, once
// the text shows).
class RowWatchingDevice : public HeadlessDevice {
 public:
  RowWatchingDevice(VirtualTime& time, int row) : HeadlessDevice(time), time_(time), row_(row) {}
  void Idle(int ms) override {
    std::string text = ScreenRow(row_);
    if (!answer_on.empty() && text.find(answer_on) != std::string::npos) {
      Type(answer);
      answer_on.clear();
    }
    seen.push_back({std::move(text), time_.NowMs()});
    HeadlessDevice::Idle(ms);
  }
  struct Seen {
    std::string text;
    int64_t at_ms;
  };
  // When the row first held text; -1 when it never did.
  int64_t FirstShowing(const std::string& text) const {
    for (const Seen& s : seen)
      if (s.text.find(text) != std::string::npos) return s.at_ms;
    return -1;
  }
  std::vector<Seen> seen;
  std::string answer_on;
  std::string answer;

 private:
  VirtualTime& time_;
  int row_;
};

// Each test runs in a directory of its own, removed afterwards.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { crt::Reset(); }

  // Names of the files in the working directory.
  std::vector<std::string> DirectoryNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // Another editor holds the first record of file while keys change a
  // field: the editor (run, on the keys typed) must say "what is in use by
  // another node - waiting N s, Esc gives up" on row 24 within 100 ms, give
  // the wait up at Esc (typed once a second has been counted), and leave the
  // file's bytes and the row's backdrop as they were.
  void ExpectLockWaitShownAndGivenUp(const std::string& file, std::size_t record_size,
                                     const std::function<RunResult()>& run, const std::string& keys,
                                     const std::string& what) {
    const Bytes before = ReadBytes(file);
    ASSERT_TRUE(run().waiting);
    const std::string backdrop = ScreenRow(24);
    OtherNodeLock other((dir_ / file).string(), 0, static_cast<int64_t>(record_size));
    ASSERT_TRUE(other.Held());
    RowWatchingDevice device(host_.time, 24);
    host_.UseDevice(device);
    const std::string waiting = what + " is in use by another node - waiting ";
    device.answer_on = waiting + "1 s, Esc gives up";
    device.answer = "\x1b";
    const int64_t start = host_.time.now_ms;
    device.Type(keys);
    ASSERT_TRUE(run().waiting);
    const int64_t shown = device.FirstShowing(waiting + "0 s, Esc gives up");
    EXPECT_GE(shown, start);
    EXPECT_LE(shown, start + 100);
    EXPECT_LT(host_.time.now_ms - start, 1200);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(ScreenRow(24), backdrop);
    host_.UseDevice(host_.device);
  }

  HeadlessHost host_;
  ScratchDir scratch_{"bwq_editor"};
  const fs::path dir_ = scratch_.path();

 private:
  ScopedCwd cwd_{dir_};
};

}  // namespace bwq::testing
