/*
 * Keeps the text screen as one flat buffer of character and attribute pairs and clips writes to
 * it. The cell writers work in two ways: by row, where a run stops at column 80, or in linear
 * order, where it flows into the next row. Both turn a 1-based position into an index, check the
 * bounds first and then move the generation counter. Cursor, focus and held rows are kept beside
 * the cells and are stored without a bounds check.
 */
#include "platform/screen_memory.h"

#include <algorithm>
#include <cstring>

namespace bwq {

ScreenMemory::ScreenMemory(int rows) {
  SetRows(rows);
}

void ScreenMemory::SetRows(int rows) {
  // Fewer than 25 rows is raised to 25, so SetRows(10) still gives 4000 bytes. Cursor, focus rows
  // and held rows keep their old values across a resize.
  if (rows < kLayoutRows) rows = kLayoutRows;
  rows_ = rows;
  // Every cell is written by Clear: the size is all that matters here.
  bytes_.resize(static_cast<std::size_t>(rows_) * kCols * 2);
  Clear();
}

namespace {

// Cells [first, first + count) of the memory at data set to ch in attr:
// eight cells a store, the last eight ending the run (overlapping those
// before them where the count is no multiple of eight).
void Fill(uint8_t* data, std::size_t first, std::size_t count, uint8_t ch, uint8_t attr) {
  constexpr std::size_t kStep = 8;
  uint8_t eight[kStep * 2];
  for (std::size_t i = 0; i < kStep; ++i) {
    eight[2 * i] = ch;
    eight[2 * i + 1] = attr;
  }
  uint8_t* p = data + first * 2;
  // A short run is copied at its exact length, since a full store of eight would overwrite the
  // cells after it. Nothing here checks bounds: callers clip first.
  if (count < kStep) {
    std::memcpy(p, eight, count * 2);
    return;
  }
  std::size_t i = 0;
  for (; i + 2 * kStep <= count; i += 2 * kStep) {
    std::memcpy(p + 2 * i, eight, sizeof eight);
    std::memcpy(p + 2 * (i + kStep), eight, sizeof eight);
  }
  if (i + kStep <= count) {
    std::memcpy(p + 2 * i, eight, sizeof eight);
    i += kStep;
  }
  // With count 29 the loop fills cells 0 to 15, the single store 16 to 23, and this one 21 to 28.
  // It starts inside the run because count is at least eight here.
  if (i < count) std::memcpy(p + 2 * (count - kStep), eight, sizeof eight);
}

}  // namespace

void ScreenMemory::Clear(uint8_t ch, uint8_t attr) {
  Fill(bytes_.data(), 0, bytes_.size() / 2, ch, attr);
  Touch();
}

// Byte offset of a cell: (2, 3) gives (80 + 2) * 2 = 164. The position must be on the screen, as
// row 0 would wrap to a huge unsigned value.
static std::size_t Offset(int row, int col) {
  return (static_cast<std::size_t>(row - 1) * ScreenMemory::kCols +
          static_cast<std::size_t>(col - 1)) *
         2;
}

uint8_t ScreenMemory::Char(int row, int col) const {
  return OnScreen(row, col) ? bytes_[Offset(row, col)] : ' ';
}

uint8_t ScreenMemory::Attr(int row, int col) const {
  return OnScreen(row, col) ? bytes_[Offset(row, col) + 1] : 7;
}

void ScreenMemory::Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (!OnScreen(row, col)) return;
  std::size_t o = Offset(row, col);
  bytes_[o] = ch;
  bytes_[o + 1] = attr;
  Touch();
}

void ScreenMemory::PutRun(int row, int col, int count, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > rows_) return;
  const int first = std::max(col, 1);
  // From column 78 a count of 5 ends at 80 and fills three cells; from column -2 it fills columns
  // 1 and 2. A count of zero leaves last below first, so nothing is written.
  const int last = std::min(col + count - 1, kCols);
  if (first > last) return;
  Fill(bytes_.data(), Offset(row, first) / 2, static_cast<std::size_t>(last - first + 1), ch, attr);
  Touch();
}

void ScreenMemory::PutAttrRun(int row, int col, int count, uint8_t attr) {
  if (row < 1 || row > rows_) return;
  const int first = std::max(col, 1);
  const int last = std::min(col + count - 1, kCols);
  if (first > last) return;
  uint8_t* p = bytes_.data() + Offset(row, first) + 1;
  for (int i = 0; i <= last - first; ++i) p[2 * i] = attr;
  Touch();
}

void ScreenMemory::PutLinearRun(int row, int col, int count, uint8_t ch, uint8_t attr) {
  // The position itself may lie off the row: (1, 81) gives cell 80, the start of row 2.
  const long start = static_cast<long>(row - 1) * kCols + (col - 1);
  const long first = std::max(start, 0L);
  const long end = std::min(start + count, static_cast<long>(bytes_.size() / 2));
  if (first >= end) return;
  Fill(bytes_.data(), static_cast<std::size_t>(first), static_cast<std::size_t>(end - first), ch,
       attr);
  Touch();
}

void ScreenMemory::PutLinearText(int row, int col, std::string_view text, uint8_t attr) {
  const long start = static_cast<long>(row - 1) * kCols + (col - 1);
  const long first = std::max(start, 0L);
  const long end =
      std::min(start + static_cast<long>(text.size()), static_cast<long>(bytes_.size() / 2));
  if (first >= end) return;
  uint8_t* p = bytes_.data();
  for (long cell = first; cell < end; ++cell) {
    // Indexing from start, not first, drops the text cut off before the screen: with start -3,
    // cell 0 gets text[3].
    p[cell * 2] = static_cast<uint8_t>(text[static_cast<std::size_t>(cell - start)]);
    p[cell * 2 + 1] = attr;
  }
  Touch();
}

void ScreenMemory::PutChar(int row, int col, uint8_t ch) {
  if (!OnScreen(row, col)) return;
  bytes_[Offset(row, col)] = ch;
  Touch();
}

void ScreenMemory::PutAttr(int row, int col, uint8_t attr) {
  if (!OnScreen(row, col)) return;
  bytes_[Offset(row, col) + 1] = attr;
  Touch();
}

void ScreenMemory::SetCursor(int row, int col) {
  // An unchanged position leaves the generation alone, so a back end sees nothing new to present.
  if (row == cursor_row_ && col == cursor_col_) return;
  cursor_row_ = row;
  cursor_col_ = col;
  Touch();
}

void ScreenMemory::SetCursorVisible(bool visible) {
  if (visible == cursor_visible_) return;
  cursor_visible_ = visible;
  Touch();
}

void ScreenMemory::SetFocusRows(int top, int bottom) {
  if (top == focus_top_ && bottom == focus_bottom_) return;
  focus_top_ = top;
  focus_bottom_ = bottom;
  Touch();
}

void ScreenMemory::HoldRow(int row) {
  held_rows_.push_back(row);
  Touch();
}

void ScreenMemory::ReleaseRow(int row) {
  auto at = std::find(held_rows_.begin(), held_rows_.end(), row);
  if (at == held_rows_.end()) return;
  // Erases one entry only: with 5, 5 and 24 held, releasing 5 leaves 5 and 24, so HeldTop is still
  // 5.
  held_rows_.erase(at);
  Touch();
}

int ScreenMemory::HeldTop() const {
  return held_rows_.empty() ? 0 : *std::min_element(held_rows_.begin(), held_rows_.end());
}

int ScreenMemory::HeldBottom() const {
  return held_rows_.empty() ? 0 : *std::max_element(held_rows_.begin(), held_rows_.end());
}

ScreenMemory& Screen() {
  // Built on the first call, so initialisers of other static objects can use it too.
  static ScreenMemory screen;
  return screen;
}

}  // namespace bwq
