// A note written over cells of one screen row for a while: the cells under
// it are kept and come back when the note goes. For words that must not
// move or change the lines of a dialog (a lock being waited for, a clock
// the host would not set). While it stands, its row is one the terminal
// must show.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace bwq {

// Cells of one screen row, from left to right, and the colour written there.
struct ScreenSpan {
  int row = 25;
  int left = 1;
  int right = 80;
  uint8_t attr = 7;
};

class ScreenNote {
 public:
  explicit ScreenNote(ScreenSpan place) : place_(place) {}
  ~ScreenNote();
  ScreenNote(const ScreenNote&) = delete;
  ScreenNote& operator=(const ScreenNote&) = delete;

  int Width() const { return place_.right - place_.left + 1; }
  // Writes text from the span's left (cut to it, the rest blank).
  void Show(std::string_view text);

 private:
  ScreenSpan place_;
  std::vector<uint16_t> under_;  // character and attribute of each cell
};

}  // namespace bwq
