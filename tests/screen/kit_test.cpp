/*
 * Checks the window kit cell by cell on an in-memory screen: frames, shadows, titles, writes and
 * the stack of open windows. The tests draw over a known background, then compare characters and
 * attributes with expected rows or with a snapshot taken earlier. Opening a window saves what it
 * covers along with the console state, and closing brings both back, so windows must be closed in
 * reverse order for the snapshots to match. DrawFrame paints the same box but leaves the stack
 * alone.
 */
#include "screen/kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq {
namespace {

using testing::Attrs;
using testing::BoxIs;
using testing::RowAttrs;
using testing::RowText;
using testing::Snapshot;

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    crt::Reset();
    InitWindows();
  }
  // A screen where every cell differs from its neighbours in char and attr,
  // so a misplaced or missing restore shows.
  static void Pattern() {
    // The character moves on by 1 to the right and 7 downwards, the attribute by 3 and 13. Row 1,
    // column 1 gets '!' + 8 = ')' and attribute 16. The characters stay within 33 to 122, so they
    // are printable ASCII.
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        Screen().Put(r, c, static_cast<uint8_t>('!' + (r * 7 + c) % 90),
                     static_cast<uint8_t>((r * 13 + c * 3) % 256));
      }
    }
  }
  HeadlessHost host_;
};

TEST_F(KitTest, FramesOfEachStyle) {
  struct Case {
    int style;
    std::vector<std::string> box;
  };
  const Case cases[] = {
      {1, {"┌──┐", "│  │", "└──┘"}}, {2, {"╔══╗", "║  ║", "╚══╝"}},
      {3, {"╒══╕", "│  │", "╘══╛"}}, {4, {"╓──╖", "║  ║", "╙──╜"}},
      {5, {"████", "█  █", "████"}}, {6, {"░░░░", "░  ░", "░░░░"}},
      {7, {"▒▒▒▒", "▒  ▒", "▒▒▒▒"}}, {14, {"╠══╣", "║  ║", "╚══╝"}},
      {9, {"┌──┐", "│  │", "└──┘"}},  // unknown: single line
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    Screen().Clear('.', 7);
    ASSERT_TRUE(OpenWindow(5, 10, 3, 4, 0x1E, 0x4F, k.style, 8, 0, 0));
    // The box covers columns 10 to 13, and the comparison takes in columns 9 and 14 too. The dots
    // and the 07 there show that nothing spills sideways and that a shadow width of 0 leaves the
    // neighbouring colours alone.
    EXPECT_TRUE(
        BoxIs(5, 9, 14, {"." + k.box[0] + ".", "." + k.box[1] + ".", "." + k.box[2] + "."},
              {"07" + Attrs(0x4F, 4) + "07", "074F1E1E4F07", "07" + Attrs(0x4F, 4) + "07"}));
    EXPECT_EQ(RowText(4, 9, 14), "......");
    EXPECT_EQ(RowText(8, 9, 14), "......");
    CloseWindow();
  }
}

// The box covers rows 5 to 8 and columns 10 to 15. Its shadow is the same rectangle moved one row
// down and two columns right, less the box itself: columns 16 and 17 in rows 6 to 9, and columns
// 12 to 17 in row 9.
TEST_F(KitTest, ShadowRecoloursTheCellsBesideAndBelowOnly) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  const int row = 5, col = 10, height = 4, width = 6;
  ASSERT_TRUE(OpenWindow(row, col, height, width, 0x17, 0x1F, 1, 0x08, 2, 0));
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // A snapshot holds two bytes a cell, character then attribute, row by row. Row 6, column 16
      // is at (5 * 80 + 15) * 2 = 830, with its attribute at 831.
      std::size_t at = ((r - 1) * 80 + (c - 1)) * 2;
      bool in_box = r >= row && r < row + height && c >= col && c < col + width;
      bool in_shadow =
          !in_box && r >= row + 1 && r <= row + height && c >= col + 2 && c <= col + width + 1;
      if (in_box) continue;
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
      // A shadow changes the colour and keeps the character, so the text below stays readable.
      EXPECT_EQ(Screen().Char(r, c), before[at]);
      EXPECT_EQ(Screen().Attr(r, c), in_shadow ? 0x08 : before[at + 1]);
    }
  }
  CloseWindow();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(KitTest, BoxesPastTheScreenAreClippedAndRestored) {
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  // Box and shadow run past the right and bottom edges; the full-screen
  // window's shadow lies wholly off the screen.
  ASSERT_TRUE(OpenWindow(24, 77, 4, 8, 0x17, 0x1F, 2, 0x08, 2, 1));
  EXPECT_EQ(RowText(24, 77, 80), "╔═══");
  EXPECT_EQ(RowText(25, 77, 80), "║   ");
  ASSERT_TRUE(OpenWindow(1, 1, 25, 80, 0x0E, 0x0E, 1, 0x08, 2, 0));
  EXPECT_EQ(RowText(25, 1, 2), "└─");
  CloseWindow();
  CloseWindow();
  EXPECT_EQ(Snapshot(), before);
}

// Every cell of a double-line box, on the screen whole and past its top or
// bottom, one or two cells wide or one high: corners, edges, the blanks in
// the text's colours inside, and nothing beside it touched.
TEST_F(KitTest, BoxesPutEveryCellOfTheirRowsOnTheScreen) {
  struct Case {
    int row, col, height, width;
  };
  // The box at row -2 has height 5 and ends at row 2, so row 1 shows its sides and row 2 its
  // bottom line. The one at row 22 ends at row 27 and shows no bottom line at all.
  const Case cases[] = {{5, 10, 6, 20}, {22, 3, 6, 30}, {-2, 3, 5, 30}, {0, 1, 4, 80},
                        {10, 40, 4, 2}, {10, 40, 1, 5}, {10, 40, 3, 1}, {2, 1, 23, 80}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.row) + "," + std::to_string(k.col) + " " +
                 std::to_string(k.height) + "x" + std::to_string(k.width));
    Screen().Clear('.', 7);
    DrawFrame(k.row, k.col, k.height, k.width, 0x1E, 0x4F, 2, 0, 0, 0);
    const int bottom = k.row + k.height - 1, right = k.col + k.width - 1;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        uint8_t ch = '.', attr = 7;
        if (r >= k.row && r <= bottom && c >= k.col && c <= right) {
          attr = 0x4F;
          // The order of these checks matters for thin boxes. With height 1 the row is both top
          // and bottom, and the bottom line wins; with width 1 the column is both left and right,
          // and the left corner wins.
          if (r == bottom) {
            ch = c == k.col ? 200 : c == right ? 188 : 205;
          } else if (r == k.row) {
            ch = c == k.col ? 201 : c == right ? 187 : 205;
          } else if (c == k.col || c == right) {
            ch = 186;
          } else {
            ch = ' ';
            attr = 0x1E;
          }
        }
        // Stops at the first wrong cell, as one misplaced box would otherwise report hundreds.
        ASSERT_EQ(Screen().Char(r, c), ch) << r << "," << c;
        ASSERT_EQ(Screen().Attr(r, c), attr) << r << "," << c;
      }
    }
  }
}

TEST_F(KitTest, TitlesAtTheSixPlaces) {
  // Width 21: odd spare width either side of a centred title.
  ASSERT_TRUE(OpenWindow(3, 5, 6, 21, 0x17, 0x1F, 1, 0, 0, 0));
  struct Case {
    int place;
    std::string text;
    int row, col;
  };
  // The window covers columns 5 to 25 and rows 3 to 8. A left title starts two columns in, at 7,
  // and a right one ends at 23. A centred one starts at the column plus half the width less half
  // the length, both rounded down: 5 + 10 - 1 = 14 for "abc", 5 + 10 - 2 = 13 for "abcd".
  const Case cases[] = {
      {1, "abc", 3, 7}, {2, "abc", 3, 14}, {3, "abc", 3, 21},  {4, "ab", 8, 7},
      {5, "ab", 8, 14}, {6, "ab", 8, 22},  {2, "abcd", 3, 13},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.place);
    FrameTitle(k.place, 0x4E, k.text);
    int len = static_cast<int>(k.text.size());
    EXPECT_EQ(RowText(k.row, k.col, k.col + len - 1), k.text);
    EXPECT_EQ(RowAttrs(k.row, k.col - 1, k.col + len), "1F" + Attrs(0x4E, len) + "1F");
    // Reopening gives a fresh frame; a title left from the case before would spoil the 1F expected
    // beside the next one.
    CloseWindow();
    ASSERT_TRUE(OpenWindow(3, 5, 6, 21, 0x17, 0x1F, 1, 0, 0, 0));
  }
}

TEST_F(KitTest, MainScreenFramesAndTitles) {
  const uint8_t bar = MakeAttr(7, 1), frame = MakeAttr(15, 1), title = MakeAttr(14, 1);
  ASSERT_TRUE(OpenWindow(1, 1, 3, 80, bar, frame, 2, 0, 0, 0));
  // Starts on the bar window's last row, so its top line, with the joining corners of style 14,
  // replaces that window's bottom line.
  DrawFrame(3, 1, 22, 80, bar, frame, 14, 0, 0, 0);
  FillBlock(4, 2, 20, 78, 177, 7);
  FrameTitle(2, title, " Marowind Softwares *** Brinwold Assistant Sysop ");
  // DrawFrame pushed nothing, so the bar window is still on top and its bottom is row 3. The title
  // therefore lands on the joint and not on row 24. Its 16 characters end at column 78, which
  // leaves 62 cells before it.
  FrameTitle(6, title, "[ Version 3.50 ]");
  DrawFrame(7, 7, 15, 68, MakeAttr(11, 4), MakeAttr(14, 4), 3, 8, 2, 0);
  WriteCentred(10, " The New Brinwold Assistant Sysop Version 3.50  ");

  std::string top = "╔";
  for (int i = 0; i < 15; ++i) top += "═";
  top += " Marowind Softwares *** Brinwold Assistant Sysop ";
  for (int i = 0; i < 14; ++i) top += "═";
  top += "╗";
  std::string joint = "╠";
  for (int i = 0; i < 61; ++i) joint += "═";
  joint += "[ Version 3.50 ]═╣";
  EXPECT_TRUE(BoxIs(1, 1, 80, {top}, {Attrs(frame, 16) + Attrs(title, 49) + Attrs(frame, 15)}));
  EXPECT_TRUE(BoxIs(3, 1, 80, {joint}, {Attrs(frame, 62) + Attrs(title, 16) + Attrs(frame, 2)}));
  EXPECT_EQ(RowText(4, 1, 3), "║▒▒");
  // The info box's shadow: two columns at its right, one row below it.
  EXPECT_EQ(RowAttrs(8, 74, 77), Attrs(MakeAttr(14, 4), 1) + "080807");
  EXPECT_EQ(RowText(22, 8, 10), "▒▒▒");
  EXPECT_EQ(RowAttrs(22, 8, 10), "070808");
  EXPECT_EQ(RowAttrs(22, 76, 77), "0807");
  // Centred on the 80 columns of the bar window, in its text colours.
  EXPECT_EQ(RowText(11, 17, 64), " The New Brinwold Assistant Sysop Version 3.50  ");
  EXPECT_EQ(RowAttrs(11, 17, 17), Attrs(bar, 1));
}

// WriteAt counts from 0 at the window's corner, so row 0 is the frame itself and (2, 1) is screen
// row 6, column 11. WriteDirect and FillBlock take screen positions counted from 1, whatever
// window is open.
TEST_F(KitTest, WritesAreRelativeToTheTopWindowAndLeaveTheCursor) {
  ASSERT_TRUE(OpenWindow(4, 10, 6, 20, 0x1E, 0x1F, 1, 0, 0, 0));
  Screen().SetCursor(20, 30);
  WriteAt(0, 3, "top");
  WriteAt(2, 1, "in");
  WriteCentred(4, "mid");  // 10 + 10 - 1
  EXPECT_EQ(RowText(4, 13, 15), "top");
  EXPECT_EQ(RowText(6, 11, 12), "in");
  EXPECT_EQ(RowText(8, 19, 21), "mid");
  EXPECT_EQ(RowAttrs(8, 19, 21), Attrs(0x1E, 3));
  WriteDirect(25, 79, "abcd", 0x70);  // past the last cell: dropped
  WriteDirect(2, 80, "xy", 0x70);     // past a row's end: the next row
  EXPECT_EQ(RowText(25, 79, 80), "ab");
  EXPECT_EQ(RowText(2, 80, 80) + RowText(3, 1, 1), "xy");
  FillBlock(12, 3, 2, 4, 'z', 0x21);
  EXPECT_TRUE(BoxIs(
      11, 2, 8, {"       ", " zzzz  ", " zzzz  ", "       "},
      {Attrs(7, 7), "07" + Attrs(0x21, 4) + "0707", "07" + Attrs(0x21, 4) + "0707", Attrs(7, 7)}));
  EXPECT_EQ(Screen().CursorRow(), 20);
  EXPECT_EQ(Screen().CursorCol(), 30);
}

TEST_F(KitTest, OpenAndCloseRestoreScreenConsoleAndCursor) {
  Pattern();
  // Set before the first window opens, so 0x3A is what the last close must bring back.
  crt::SetTextAttr(0x3A);
  InitWindows();
  Screen().SetCursor(7, 9);
  const std::vector<uint8_t> original = Snapshot();

  ASSERT_TRUE(OpenWindow(3, 5, 10, 30, 0x1E, 0x1F, 2, 0x08, 2, 0));
  // Left, top, right, bottom of the inside, one cell in from the frame: 5 + 30 - 2 = 33 and 3 + 10
  // - 2 = 11. The cursor starts in its top left corner.
  EXPECT_EQ(crt::GetWindow(), (crt::TextWindow{6, 4, 33, 11}));
  EXPECT_EQ(crt::TextAttr(), 0x1E);
  EXPECT_EQ(Screen().CursorRow(), 4);
  EXPECT_EQ(Screen().CursorCol(), 6);
  crt::Write("hello");
  EXPECT_EQ(RowText(4, 6, 10), "hello");
  crt::TextColor(4);  // changed meanwhile; the window's own attribute returns
  const std::vector<uint8_t> first = Snapshot();

  ASSERT_TRUE(OpenWindow(8, 20, 8, 40, 0x70, 0x71, 1, 0x08, 2, 1));
  EXPECT_EQ(OpenWindowCount(), 2);
  EXPECT_EQ(TopWindow().col, 20);
  crt::Write("inner");
  CloseWindow();
  EXPECT_EQ(Snapshot(), first);
  EXPECT_EQ(crt::GetWindow(), (crt::TextWindow{6, 4, 33, 11}));
  EXPECT_EQ(crt::TextAttr(), 0x1E);
  EXPECT_EQ(Screen().CursorRow(), 4);
  // Five columns past 6, where "hello" left it, and not where the inner window's text ended.
  EXPECT_EQ(Screen().CursorCol(), 11);

  CloseWindow();
  EXPECT_EQ(Snapshot(), original);
  EXPECT_EQ(crt::GetWindow(), (crt::TextWindow{1, 1, 80, 25}));
  EXPECT_EQ(crt::TextAttr(), 0x3A);
  EXPECT_EQ(Screen().CursorRow(), 7);
  EXPECT_EQ(Screen().CursorCol(), 9);
  EXPECT_EQ(OpenWindowCount(), 0);

  CloseWindow();  // none open: nothing happens
  EXPECT_EQ(Snapshot(), original);
  EXPECT_EQ(TopWindow().width, 80);
}

TEST_F(KitTest, ThirtyWindowsAtMost) {
  Pattern();
  const std::vector<uint8_t> original = Snapshot();
  std::vector<uint8_t> at_thirty;
  for (int i = 0; i < 30; ++i) {
    // The columns run 1, 3, 5 up to 59 and the rows repeat after ten, so the windows overlap and a
    // close in the wrong order or with the wrong contents would show.
    ASSERT_TRUE(OpenWindow(1 + i % 10, 1 + i * 2, 5, 10, 0x17, 0x1F, 1, 0x08, 2, 0)) << i;
  }
  at_thirty = Snapshot();
  const crt::TextWindow text_area = crt::GetWindow();
  // A refused open returns false before it draws or moves the text area; the last window, at
  // column 1 + 29 * 2 = 59, stays on top.
  EXPECT_FALSE(OpenWindow(12, 30, 5, 10, 0x4F, 0x4F, 2, 0x08, 2, 0));
  EXPECT_EQ(OpenWindowCount(), 30);
  EXPECT_EQ(Snapshot(), at_thirty);
  EXPECT_EQ(crt::GetWindow(), text_area);
  EXPECT_EQ(TopWindow().col, 59);
  for (int i = 0; i < 30; ++i) CloseWindow();
  EXPECT_EQ(Snapshot(), original);
}

TEST_F(KitTest, ExplodeGrowsInVisibleStepsAndEndsWithTheExactBox) {
  Pattern();
  // The same box drawn in one go is the reference for the last step of the growing one. The
  // pattern is then put back, so cells left over from a smaller step would differ.
  DrawFrame(5, 10, 12, 40, 0x1E, 0x1F, 2, 0x08, 2, 0);
  const std::vector<uint8_t> plain = Snapshot();
  Pattern();
  const int presents = host_.device.presents;
  const int64_t start = host_.time.now_ms;
  ASSERT_TRUE(OpenWindow(5, 10, 12, 40, 0x1E, 0x1F, 2, 0x08, 2, 1));
  EXPECT_EQ(Snapshot(), plain);
  EXPECT_GE(host_.device.presents - presents, 6);
  // Seven steps before the final box, each pausing ExplodeDelay / 100 ms.
  EXPECT_EQ(host_.time.now_ms - start, 35);
  const int64_t fast = host_.time.now_ms;
  CloseWindow();
  ExplodeDelay = 3500;
  ASSERT_TRUE(OpenWindow(5, 10, 12, 40, 0x1E, 0x1F, 2, 0x08, 2, 1));
  // The new delay counts from the next open: 3500 / 100 = 35 ms for each of seven steps. The 35 ms
  // above are seven steps of 5.
  EXPECT_EQ(host_.time.now_ms - fast, 245);
}

TEST_F(KitTest, DrawFrameDrawsWithoutPushing) {
  ASSERT_TRUE(OpenWindow(2, 2, 5, 10, 0x17, 0x1F, 1, 0, 0, 0));
  const crt::TextWindow text_area = crt::GetWindow();
  DrawFrame(10, 20, 3, 5, 0x2E, 0x2F, 2, 0x08, 2, 0);
  EXPECT_EQ(RowText(10, 20, 24), "╔═══╗");
  EXPECT_EQ(RowAttrs(11, 20, 24), "2F2E2E2E2F");
  EXPECT_EQ(OpenWindowCount(), 1);
  EXPECT_EQ(TopWindow().row, 2);
  // Text written next still goes to the open window, in its own colours.
  EXPECT_EQ(crt::GetWindow(), text_area);
  EXPECT_EQ(crt::TextAttr(), 0x17);
}

TEST_F(KitTest, CursorOffAndOn) {
  // Hidden first, so that CursorOn has something to change.
  CursorOff();
  EXPECT_FALSE(Screen().CursorVisible());
  CursorOn();
  EXPECT_TRUE(Screen().CursorVisible());
}

}  // namespace
}  // namespace bwq
