// The main screen as the sysop first sees it, and the main bar's keys.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "screen/kit.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/param_name.h"
#include "tests/support/screen_rows.h"

namespace bwq::testing {
namespace {

// Writes the default files before each test, so that Run starts from a known setup.
class MainScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    WriteDefaultFiles();
  }
};

TEST_F(MainScreenTest, TitleBarAndFrames) {
  // Run comes back when the typed keys are used up and the program asks for another. The screen is
  // then as the last key left it, ready to be examined.
  ASSERT_EQ(Run().kind, Outcome::kWaitingForKey);
  const uint8_t frame = MakeAttr(15, 1), title = MakeAttr(14, 1);
  // Row 1: the bar window's double frame with the centred title.
  EXPECT_EQ(Screen().Char(1, 1), 0xC9);
  EXPECT_EQ(Screen().Char(1, 80), 0xBB);
  EXPECT_EQ(Screen().Attr(1, 1), frame);
  EXPECT_EQ(Cells(1, 17, 49), " Marowind Softwares *** Brinwold Assistant Sysop ");
  // The title is 49 cells wide, so it covers columns 17 to 65 and leaves 16 columns on the left
  // and 15 on the right.
  EXPECT_EQ(RowAttrs(1, 17, 65), Attrs(title, 49));
  EXPECT_EQ(Screen().Char(1, 16), 0xCD);
  // Row 3: the big frame's tee corners meet the bar window, version at the right.
  EXPECT_EQ(Screen().Char(3, 1), 0xCC);
  EXPECT_EQ(Screen().Char(3, 80), 0xB9);
  EXPECT_EQ(Cells(3, 63, 16), "[ Version 3.50 ]");
  EXPECT_EQ(RowAttrs(3, 63, 78), Attrs(title, 16));
  EXPECT_EQ(Screen().Char(24, 1), 0xC8);
  EXPECT_EQ(Screen().Attr(24, 80), frame);
  // The shaded background and the prompt row.
  EXPECT_EQ(Screen().Char(4, 2), 177);
  EXPECT_EQ(Screen().Attr(4, 2), 7);
  EXPECT_EQ(Screen().Char(23, 79), 177);
  EXPECT_EQ(Cells(23, 10, 62), "              Choose a Menu with < > and Enter                ");
  EXPECT_EQ(RowAttrs(23, 10, 71), Attrs(4, 62));
  // Row 25: the key help, black on light grey, the whole row.
  EXPECT_EQ(Cells(25, 1, 80),
            "  Use <Arrow> keys to change selection ** <Return> to Select ** <Esc> to Exit   ");
  EXPECT_EQ(RowAttrs(25), Attrs(MakeAttr(0, 7), 80));
  EXPECT_FALSE(Screen().CursorVisible());
  EXPECT_EQ(OpenWindowCount(), 1);
}

// Columns count from 1 and name the first letter of an item; the cell before it must be blank.
TEST_F(MainScreenTest, BarItemsStandAtTheirColumnsWithTheFirstHighlighted) {
  ASSERT_EQ(Run().kind, Outcome::kWaitingForKey);
  struct Item {
    int col;
    const char* text;
  };
  const Item items[] = {{7, "BW Views"},
                        {21, "Run BW Prgs"},
                        {38, "Run Your Prgs"},
                        {57, "BW Logs"},
                        {70, "DOS Utils"}};
  for (const Item& it : items) {
    SCOPED_TRACE(it.text);
    int n = static_cast<int>(std::string_view(it.text).size());
    EXPECT_EQ(Cells(2, it.col, n), it.text);
    EXPECT_EQ(Screen().Char(2, it.col - 1), ' ');
    if (it.col == 7) {
      // The highlight is checked from the second letter on: "BW Views" has 8 letters, so columns 8
      // to 14, 7 cells.
      EXPECT_EQ(RowAttrs(2, 8, 6 + n), Attrs(MakeAttr(0, 7), n - 1));
    } else {
      // An item that is not highlighted has its first letter in bright white and the rest in light
      // grey, both on blue.
      EXPECT_EQ(Screen().Attr(2, it.col), MakeAttr(15, 1));
      EXPECT_EQ(RowAttrs(2, it.col + 1, it.col + n - 1), Attrs(MakeAttr(7, 1), n - 1));
    }
  }
  EXPECT_EQ(Screen().Char(2, 79), ' ');  // "DOS Utils" ends at column 78
}

TEST_F(MainScreenTest, InfoBoxLinesAndTheRunningClock) {
  ASSERT_EQ(Run().kind, Outcome::kWaitingForKey);
  const uint8_t text = MakeAttr(7, 1);
  struct Line {
    int row;
    int col;
    std::string text;
  };
  const Line lines[] = {
      {11, 17, " The New Brinwold Assistant Sysop Version 3.50  "},
      {14, 19, " ********** From Marowind SoftWare **********"},
      {15, 31, "Tuesday March 5, 1991"},
      {16, 29, " Menu Time:   9:05:07AM  "},
      {19, 21, " This Version For: Brinwold 2.8..3.1 !! "},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.row);
    int n = static_cast<int>(l.text.size());
    EXPECT_EQ(Cells(l.row, l.col, n), l.text);
    EXPECT_EQ(RowAttrs(l.row, l.col, l.col + n - 1), Attrs(text, n));
  }
  // The frames of the two info boxes and their shadows.
  EXPECT_EQ(Screen().Char(7, 7), 0xD5);
  EXPECT_EQ(Screen().Attr(7, 7), MakeAttr(14, 4));
  EXPECT_EQ(Screen().Attr(8, 8), MakeAttr(11, 4));
  EXPECT_EQ(Screen().Char(10, 11), 0xD5);
  EXPECT_EQ(Screen().Attr(10, 11), MakeAttr(14, 1));
  // A shadow starts two columns right of its box's left edge: 7 gives 9 for the outer box, 11
  // gives 13 for the inner one. Column 12 of row 21 therefore still shows the outer box's own
  // colours.
  EXPECT_EQ(Screen().Attr(22, 9), 8);
  EXPECT_EQ(Screen().Attr(21, 13), 8);
  EXPECT_EQ(Screen().Attr(21, 12), MakeAttr(14, 4));
  EXPECT_TRUE(shell::ClockRunning());
}

TEST_F(MainScreenTest, ClockAdvancesWhileTheBarWaits) {
  // The pause is in virtual time: 9:05:07 plus 61 seconds is 9:06:08, so the seconds must carry
  // into the minutes.
  device.TypePause(61000);
  ASSERT_EQ(Run().kind, Outcome::kWaitingForKey);
  host::RunDueTicks();
  // Column 42 lies inside the "Menu Time:" line that starts at column 29; the blank there is the
  // place of a tens digit of the hour.
  EXPECT_EQ(Cells(16, 42, 10), " 9:06:08AM");
}

// One way to choose from the bar. A letter chooses by itself; a scan code only moves the
// highlight, so Enter follows it. Zero in extended means that no scan code is typed.
struct BarKeyCase {
  std::string keys;
  int extended;  // then Enter
  int current;
};
// Items count from 1. Where two items share a first letter, the later one is expected: "b" gives 4
// and not 1, "r" gives 3 and not 2.
const BarKeyCase kBarKeyCases[] = {
    {"\r", 0, 1}, {"b", 0, 4},          {"B", 0, 4},        {"r", 0, 3},
    {"d", 0, 5},  {"", key::kRight, 2}, {"", key::kEnd, 5},
};

// MainScreenTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BarKeyTest : public MainScreenTest, public ::testing::WithParamInterface<BarKeyCase> {};

TEST_P(BarKeyTest, ChoosesTheSubMenu) {
  const BarKeyCase& c = GetParam();
  WriteDefaultFiles();
  device.Type(c.keys);
  if (c.extended) {
    device.TypeExtended(static_cast<uint8_t>(c.extended));
    device.Type("\r");
  }
  EXPECT_EQ(Run().kind, Outcome::kWaitingForKey);
  // Current keeps the chosen item while its sub-menu waits for a key.
  EXPECT_EQ(shell::MainBarDef.Current, c.current);
}

// Test names must be unique and may not hold characters such as "\r", so the index and a
// description of the keys go through ParamName.
INSTANTIATE_TEST_SUITE_P(Cases, BarKeyTest, ::testing::ValuesIn(kBarKeyCases), [](const auto& p) {
  return ParamName(p.index, p.param.keys + "scan" + std::to_string(p.param.extended));
});

// "v" begins the second word of "BW Views", but no item starts with it. The highlight stays on
// item 1, item 4 stays plain and no sub-menu window opens.
TEST_F(MainScreenTest, AKeyWithoutItemLeavesTheBarAsItIs) {
  device.Type("v");
  ASSERT_EQ(Run().kind, Outcome::kWaitingForKey);
  EXPECT_EQ(Screen().Attr(2, 8), MakeAttr(0, 7));
  EXPECT_EQ(Screen().Attr(2, 58), MakeAttr(7, 1));
  EXPECT_EQ(OpenWindowCount(), 1);
}

}  // namespace
}  // namespace bwq::testing
