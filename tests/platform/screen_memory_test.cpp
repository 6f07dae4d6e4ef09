#include "platform/screen_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace bwq {
namespace {

// A screen whose every cell differs from its neighbours, so a cell written
// that should not be (or missed) shows.
ScreenMemory Patterned(int rows) {
  ScreenMemory s(rows);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= ScreenMemory::kCols; ++c) {
      s.Put(r, c, static_cast<uint8_t>('!' + (r * 7 + c) % 90),
            static_cast<uint8_t>((r * 13 + c * 3) % 256));
    }
  }
  return s;
}

// A run (or a text) puts exactly the cells that Put one after another
// would, and counts as a change exactly where they do: at the screen's
// edges and off them, for runs of no cells and negative counts, on a tall
// screen, and (in the adapter's order) across the ends of rows.
TEST(ScreenMemoryTest, RunsPutWhatPutOneAfterAnotherWould) {
  struct Case {
    int rows, row, col, count;
  };
  const Case cases[] = {
      {25, 1, 1, 80},    {25, 3, 10, 5},  {25, 25, 75, 10}, {25, 7, -3, 6},   {25, 7, -3, 2},
      {25, 0, 5, 4},     {25, 26, 5, 4},  {25, -1, 78, 90}, {25, 5, 81, 3},   {25, 5, 80, 1},
      {25, 5, 4, 0},     {25, 5, 4, -7},  {25, 24, 70, 30}, {25, 1, 1, 2000}, {25, 1, 1, 2100},
      {50, 49, 41, 200}, {43, 43, 1, 80}, {25, 9, 2, 7},    {25, 9, 2, 8},    {25, 9, 2, 9},
      {25, 9, 1, 17},    {25, 9, 3, 78},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.rows) + " rows, " + std::to_string(k.row) + "," +
                 std::to_string(k.col) + " count " + std::to_string(k.count));
    enum class Way { kRow, kLinear, kText, kAttr };
    for (const Way way : {Way::kRow, Way::kLinear, Way::kText, Way::kAttr}) {
      SCOPED_TRACE(static_cast<int>(way));
      const bool linear = way == Way::kLinear || way == Way::kText;
      std::string text;
      for (int i = 0; i < k.count; ++i) text += static_cast<char>('a' + i % 26);
      ScreenMemory one = Patterned(k.rows);
      ScreenMemory run = Patterned(k.rows);
      const uint64_t one_before = one.Generation();
      const uint64_t run_before = run.Generation();
      for (int i = 0; i < k.count; ++i) {
        int row = k.row, col = k.col + i;
        if (linear) {
          const long offset = static_cast<long>(k.row - 1) * ScreenMemory::kCols + (col - 1);
          if (offset < 0) continue;
          row = static_cast<int>(offset / ScreenMemory::kCols) + 1;
          col = static_cast<int>(offset % ScreenMemory::kCols) + 1;
        }
        if (way == Way::kAttr) {
          one.PutAttr(row, col, 0x5A);
          continue;
        }
        one.Put(row, col,
                way == Way::kText ? static_cast<uint8_t>(text[static_cast<std::size_t>(i)]) : 'x',
                0x5A);
      }
      if (way == Way::kAttr) {
        run.PutAttrRun(k.row, k.col, k.count, 0x5A);
      } else if (way == Way::kText) {
        run.PutLinearText(k.row, k.col, text, 0x5A);
      } else if (linear) {
        run.PutLinearRun(k.row, k.col, k.count, 'x', 0x5A);
      } else {
        run.PutRun(k.row, k.col, k.count, 'x', 0x5A);
      }
      EXPECT_EQ(0, std::memcmp(one.Data(), run.Data(), one.Size()));
      EXPECT_EQ(one.Generation() != one_before, run.Generation() != run_before);
    }
  }
}

}  // namespace
}  // namespace bwq
