/*
 * Draws framed windows on a headless 80 by 25 text screen and compares cells, attributes, the
 * current window and the cursor with literal values. The earlier tests frame the current console
 * window in place, then write, fill, save and restore inside it. The later ones open and close
 * whole windows, whose entries are stacked from FramedTop and counted in FramedCount. That stack,
 * the console window and the screen are shared state, so the fixture resets them for each test.
 * Coordinates start at 1; screen calls take the row first, window calls the column first.
 */
#include "shell/framed_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq::shell {
namespace {

using bwq::testing::BoxIs;
using bwq::testing::RowAttrs;
using bwq::testing::RowText;
using bwq::testing::Snapshot;

// A screen where every cell differs from its neighbours, so that a restore
// that puts one cell in the wrong place shows.
void PaintPattern() {
  // Characters step by 1 along a row and by 7 down a column, modulo 26; attributes step by 1 and
  // 3. Row 1, column 1 gets 'I' (8) with attribute 4, its right neighbour 'J' with 5, the cell
  // below 'P' (15) with 7. The largest attribute is 25 * 3 + 80 = 155, so the modulo 256 never
  // wraps.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      Screen().Put(r, c, static_cast<uint8_t>('A' + (r * 7 + c) % 26),
                   static_cast<uint8_t>((r * 3 + c) % 256));
    }
  }
}

class FramedWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    crt::Reset();
    InitFramedWindows();
    Screen().Clear('.', 0x07);
  }
  // A test that stops at a failed ASSERT can leave windows on the stack; this empties it before
  // the next test.
  void TearDown() override { InitFramedWindows(); }
  HeadlessHost host_;
};

TEST_F(FramedWindowsTest, FrameTextWindowPlacesTitleAndShrinksTheWindow) {
  struct Case {
    std::string title;
    std::string top_line;
  };
  // The window is 10 columns wide, which leaves 8 between the corners. "abc" has 5 to spare, 2 on
  // its left and 3 on its right; "abcd" has 4, split evenly.
  const Case cases[] = {
      {"", "┌────────┐"},
      {"abc", "┌──abc───┐"},  // odd spare width: one column nearer the left
      {"abcd", "┌──abcd──┐"},
      {"abcdefgh", "┌abcdefgh┐"},
      {"abcdefghijk", "┌abcdefgh┐"},  // cut to the line between the corners
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Screen().Clear('.', 0x07);
    // Set again for each case, because framing shrinks the current window to 12, 6, 19, 7 and the
    // next frame would otherwise be drawn inside the last one.
    crt::Window(11, 5, 20, 8);
    FrameTextWindow(c.title, FrameSetOf(1), 0x1E, 0x1F);
    // The box starts at row 4 and spans columns 10 to 21, one cell beyond the frame on each side,
    // so a stray write next to it shows.
    EXPECT_TRUE(BoxIs(4, 10, 21,
                      {"............", "." + c.top_line + ".", ".│........│.", ".│........│.",
                       ".└────────┘.", "............"}));
    EXPECT_EQ((crt::GetWindow()), (crt::TextWindow{12, 6, 19, 7}));
    for (int col = 11; col <= 20; ++col) {
      bool in_title = Screen().Char(5, col) >= 'a' && Screen().Char(5, col) <= 'z';
      EXPECT_EQ(Screen().Attr(5, col), in_title ? 0x1E : 0x1F) << "column " << col;
    }
    EXPECT_EQ(Screen().Attr(8, 15), 0x1F);
  }
  UnframeTextWindow();
  EXPECT_EQ((crt::GetWindow()), (crt::TextWindow{11, 5, 20, 8}));
}

TEST_F(FramedWindowsTest, ThreeRowAndTwoRowFrames) {
  crt::Window(1, 1, 6, 3);
  FrameTextWindow("", FrameSetOf(2), 7, 7);
  EXPECT_TRUE(BoxIs(1, 1, 7, {"╔════╗.", "║....║.", "╚════╝.", "......."}));

  // Rows 10 and 11 both go to the frame, so the inside runs from row 11 to row 10 and holds no
  // cells. Unframing still works from those crossed rows: 11 - 1 and 10 + 1 give 10 and 11 again.
  crt::Window(10, 10, 14, 11);
  FrameTextWindow("", FrameSetOf(5), 7, 7);
  EXPECT_TRUE(BoxIs(10, 9, 15, {".▓▓▓▓▓.", ".▓▓▓▓▓.", "......."}));
  // No inside row is left; writes into it reach nothing.
  EXPECT_EQ(WindowAreaBytes(), 0);
  WriteInWindow(1, 1, "x", 7);
  FillTextWindow('y', 7);
  EXPECT_TRUE(BoxIs(10, 9, 15, {".▓▓▓▓▓.", ".▓▓▓▓▓."}));
  UnframeTextWindow();
  EXPECT_EQ((crt::GetWindow()), (crt::TextWindow{10, 10, 14, 11}));
}

TEST_F(FramedWindowsTest, WritesAreClippedToTheWindow) {
  crt::Window(11, 5, 20, 8);  // 10 columns, 4 rows
  WriteInWindow(10, 1, "xyz", 0x4E);
  EXPECT_EQ(RowText(5, 19, 22), ".x..");
  EXPECT_EQ(Screen().Attr(5, 20), 0x4E);
  EXPECT_EQ(RowText(6, 11, 12), "..");  // never wraps to the next row

  std::vector<uint8_t> before = Snapshot();
  WriteInWindow(11, 2, "abc", 7);  // one column past the window
  // A start left of column 1 drops the whole text. The "b" and "c" that would fall on columns 1
  // and 2 are not written either.
  WriteInWindow(0, 2, "abc", 7);
  WriteInWindow(1, 0, "abc", 7);
  WriteInWindow(1, 5, "abc", 7);  // one row below
  WriteInWindow(1, 2, "", 7);
  FillInWindow(11, 3, 4, '#', 7);
  FillInWindow(1, 3, 0, '#', 7);
  EXPECT_EQ(Snapshot(), before);

  // Column 8 of a 10-column window leaves room for 3 cells, screen columns 18 to 20, whatever the
  // count asks for.
  FillInWindow(8, 4, 200, '#', 0x12);
  EXPECT_EQ(RowText(8, 17, 21), ".###.");
  EXPECT_EQ(RowText(9, 17, 21), ".....");
  WriteInWindow(2, 2, "hello", 0x21);
  EXPECT_EQ(RowText(6, 11, 17), ".hello.");

  FillTextWindow('+', 0x30);
  for (int r = 4; r <= 9; ++r) {
    bool inside = r >= 5 && r <= 8;
    EXPECT_EQ(RowText(r, 10, 21), inside ? ".++++++++++." : "............") << "row " << r;
  }
  EXPECT_EQ(RowAttrs(8, 20, 21), "3007");
}

TEST_F(FramedWindowsTest, WindowAreaRoundTripsRowByRow) {
  PaintPattern();
  crt::Window(78, 24, 80, 25);  // 3 columns, 2 rows, in the corner of the screen
  EXPECT_EQ(WindowAreaBytes(), 12);
  std::vector<uint8_t> area;
  SaveWindowArea(area);
  ASSERT_EQ(area.size(), 12u);
  // Each cell takes two bytes, character then attribute. A row of 3 cells is 6 bytes, so row 25
  // starts at index 6 and its last attribute is at 11.
  EXPECT_EQ(area[0], Screen().Char(24, 78));
  EXPECT_EQ(area[1], Screen().Attr(24, 78));
  EXPECT_EQ(area[6], Screen().Char(25, 78));
  EXPECT_EQ(area[11], Screen().Attr(25, 80));
  std::vector<uint8_t> before = Snapshot();
  FillTextWindow(' ', 0);
  RestoreWindowArea(area);
  EXPECT_EQ(Snapshot(), before);
  // A short buffer writes only the cells it holds.
  FillTextWindow(' ', 0);
  // Three bytes are one whole cell and half of another. The unpaired 'r' is not written, so column
  // 79 keeps its blank and attribute 0.
  RestoreWindowArea({'q', 0x11, 'r'});
  EXPECT_EQ(RowText(24, 78, 80), "q  ");
  EXPECT_EQ(Screen().Attr(24, 78), 0x11);
  EXPECT_EQ(Screen().Attr(24, 79), 0);
}

TEST_F(FramedWindowsTest, TextStateHoldsWindowCursorAndAttribute) {
  crt::Window(5, 3, 60, 20);
  crt::GotoXY(7, 4);
  crt::SetTextAttr(0x2C);
  TextState state;
  SaveTextState(state);
  // The bounds are held counting from 0, each one less than the console's 5, 3, 60, 20, while the
  // cursor keeps its 1-based place within the window.
  EXPECT_EQ(state.min_col, 4);
  EXPECT_EQ(state.min_row, 2);
  EXPECT_EQ(state.max_col, 59);
  EXPECT_EQ(state.max_row, 19);
  EXPECT_EQ(state.cursor_col, 7);
  EXPECT_EQ(state.cursor_row, 4);
  EXPECT_EQ(state.attr, 0x2C);

  crt::Reset();
  RestoreTextState(state);
  EXPECT_EQ((crt::GetWindow()), (crt::TextWindow{5, 3, 60, 20}));
  // The screen cursor is absolute: column 5 + 7 - 1 = 11 and row 3 + 4 - 1 = 6.
  EXPECT_EQ(Screen().CursorCol(), 11);
  EXPECT_EQ(Screen().CursorRow(), 6);
  EXPECT_EQ(crt::TextAttr(), 0x2C);
}

TEST_F(FramedWindowsTest, OpenDrawsWindowAndShadowAndMakesTheInsideCurrent) {
  struct Case {
    int shadow_kind;
    int shadow_col;       // the visible shadow column, 0 for none
    int shadow_row_from;  // first column of the visible shadow row
  };
  // Kind 2 shows its shadow one column right of the window (30 + 1) and kind 1 one column left (10
  // - 1). The shadow row lies below the bottom edge, is as wide as the window (21 columns) and is
  // shifted the same way.
  const Case cases[] = {{2, 31, 11}, {1, 9, 9}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shadow_kind);
    Screen().Clear('.', 0x07);
    crt::Reset();
    InitFramedWindows();
    ASSERT_TRUE(
        OpenFramedWindow(10, 5, 30, 12, "Title", 0x1E, 0x1F, 14, 1, 2, c.shadow_kind, 0x08));
    // One open adds two entries to the stack, also for kind 0, which shows no shadow. Callers that
    // count windows must allow for that.
    EXPECT_EQ(FramedCount, 2);
    EXPECT_EQ(RowText(5, 10, 30), "╔═══════Title═══════╗");
    EXPECT_EQ(RowText(6, 10, 30), "║                   ║");
    // Colour 14 on background 1 is 1 * 16 + 14 = 0x1E, used both for the blank inside and as the
    // current attribute.
    EXPECT_EQ(RowAttrs(6, 11, 11), "1E");
    EXPECT_EQ((crt::GetWindow()), (crt::TextWindow{11, 6, 29, 11}));
    EXPECT_EQ(crt::WhereX(), 1);
    EXPECT_EQ(crt::WhereY(), 1);
    EXPECT_EQ(crt::TextAttr(), 0x1E);
    if (c.shadow_kind == 0) {
      EXPECT_EQ(RowText(13, 8, 32), ".........................");
      EXPECT_EQ(RowText(6, 31, 31), ".");
      EXPECT_EQ(RowText(6, 9, 9), ".");
    } else {
      for (int r = 6; r <= 13; ++r) {
        EXPECT_EQ(RowText(r, c.shadow_col, c.shadow_col), "▒") << "row " << r;
        EXPECT_EQ(Screen().Attr(r, c.shadow_col), 0x08);
      }
      EXPECT_EQ(RowText(5, c.shadow_col, c.shadow_col), ".");
      EXPECT_EQ(RowText(13, c.shadow_row_from, c.shadow_row_from + 20), "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒");
      EXPECT_EQ(RowText(13, c.shadow_row_from - 1, c.shadow_row_from - 1), ".");
      EXPECT_EQ(RowText(13, c.shadow_row_from + 21, c.shadow_row_from + 21), ".");
    }
    ASSERT_TRUE(FramedTop);
    EXPECT_EQ(FramedTop->title, "Title");
    EXPECT_EQ(FramedTop->title_attr, 0x1E);
    EXPECT_EQ(FramedTop->frame_attr, 0x1F);
    ASSERT_TRUE(FramedTop->next);
    EXPECT_FALSE(FramedTop->next->next);
  }
}

TEST_F(FramedWindowsTest, OpenThenCloseGivesEverythingBack) {
  for (int shadow_kind = 0; shadow_kind <= 2; ++shadow_kind) {
    SCOPED_TRACE(shadow_kind);
    PaintPattern();
    crt::Window(5, 3, 60, 20);
    crt::GotoXY(7, 4);
    crt::SetTextAttr(0x2C);
    std::vector<uint8_t> before = Snapshot();
    uint16_t count = FramedCount;

    ASSERT_TRUE(OpenFramedWindow(10, 5, 40, 15, std::string(70, 't'), 0x1E, 0x1F, 15, 4, 1,
                                 shadow_kind, 0x08));
    EXPECT_EQ(FramedTop->title.size(), 63u);  // cut to 63
    crt::Write("some text in the window");
    // The second window overlaps the first, so closing in reverse order matters: the inner one
    // gives back cells of the outer one, and only then can the outer one give back the pattern.
    ASSERT_TRUE(OpenFramedWindow(20, 8, 50, 20, "inner", 0x70, 0x71, 0, 7, 5, 2, 0x08));
    EXPECT_EQ(FramedCount, count + 4);
    FillTextWindow('*', 0x44);
    CloseFramedWindow();
    EXPECT_EQ(FramedCount, count + 2);
    EXPECT_EQ((crt::GetWindow()), (crt::TextWindow{11, 6, 39, 14}));
    CloseFramedWindow();

    EXPECT_EQ(FramedCount, count);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ((crt::GetWindow()), (crt::TextWindow{5, 3, 60, 20}));
    EXPECT_EQ(crt::WhereX(), 7);
    EXPECT_EQ(crt::WhereY(), 4);
    EXPECT_EQ(crt::TextAttr(), 0x2C);
    // The geometry of the last window opened stays.
    EXPECT_EQ(LastFrameLeft, 20);
    EXPECT_EQ(LastFrameTop, 8);
    EXPECT_EQ(LastFrameRight, 50);
    EXPECT_EQ(LastFrameBottom, 20);
    // Width and height are differences, not cell counts: 50 - 20 = 30, though the frame covers 31
    // columns.
    EXPECT_EQ(LastFrameWidth, 30);
    EXPECT_EQ(LastFrameHeight, 12);
    EXPECT_EQ(LastFrameType, 5);
  }
  std::vector<uint8_t> before = Snapshot();
  CloseFramedWindow();  // empty stack: nothing happens
  EXPECT_EQ(FramedCount, 0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(FramedWindowsTest, OutOfRangeArgumentsAreRefusedWithoutDrawing) {
  struct Case {
    const char* what;
    int left, top, right, bottom, frame_type, shadow_kind;
  };
  // Each case breaks one rule. The edge cases use kind 0 so that no shadow can be the cause. In
  // the last three the window itself fits, but its shadow would need column 81, column 0 or row
  // 26.
  const Case cases[] = {
      {"frame type 6", 10, 5, 30, 12, 6, 2},
      {"frame type -1", 10, 5, 30, 12, -1, 2},
      {"shadow kind 3", 10, 5, 30, 12, 1, 3},
      {"shadow kind -1", 10, 5, 30, 12, 1, -1},
      {"left 0", 0, 5, 30, 12, 1, 0},
      {"top 0", 10, 0, 30, 12, 1, 0},
      {"right 81", 10, 5, 81, 12, 1, 0},
      {"bottom 26", 10, 5, 30, 26, 1, 0},
      {"right before left", 30, 5, 10, 12, 1, 0},
      {"bottom above top", 10, 12, 30, 5, 1, 0},
      {"shadow past the right edge", 10, 5, 80, 12, 1, 2},
      {"shadow past the left edge", 1, 5, 30, 12, 1, 1},
      {"shadow below the screen", 10, 5, 30, 25, 1, 2},
  };
  PaintPattern();
  crt::Window(5, 3, 60, 20);
  crt::GotoXY(2, 2);
  std::vector<uint8_t> before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(OpenFramedWindow(c.left, c.top, c.right, c.bottom, "t", 7, 7, 7, 0, c.frame_type,
                                  c.shadow_kind, 8));
    EXPECT_EQ(FramedCount, 0);
    EXPECT_FALSE(FramedTop);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ((crt::GetWindow()), (crt::TextWindow{5, 3, 60, 20}));
    EXPECT_EQ(crt::WhereX(), 2);
  }
  // The same boxes are taken where their shadow fits.
  EXPECT_TRUE(OpenFramedWindow(10, 5, 80, 12, "t", 7, 7, 7, 0, 1, 0, 8));
  CloseFramedWindow();
  EXPECT_TRUE(OpenFramedWindow(1, 1, 80, 25, "t", 7, 7, 7, 0, 1, 0, 8));
  CloseFramedWindow();
  EXPECT_EQ(Snapshot(), before);
  // Growing the whole screen would leave it.
  crt::Reset();
  UnframeTextWindow();
  EXPECT_EQ((crt::GetWindow()), (crt::TextWindow{1, 1, 80, 25}));
}

}  // namespace
}  // namespace bwq::shell
