// The mouse in a list and on a window's hint: which item a click or a step
// of the wheel selects, when a click opens, and which key a click on the
// hint names.
#include "screen/list_mouse.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/kit.h"
#include "tests/support/headless_host.h"

namespace bwq {
namespace {

// The left button is the default, so a case names a button only when it tests another one. The
// wheel cases build their event by hand, since their kind is not kPress.
MouseEvent Press(int row, int col, int button = MouseEvent::kLeft) {
  return MouseEvent{MouseEvent::Kind::kPress, button, row, col};
}

// A list on rows 5-9, columns 10-49, items 20 to 24 of 30 shown.
TEST(MouseInListTest, ClicksSelectAndOpenTheWheelSteps) {
  const ListArea area{5, 10, 5, 40};
  struct Case {
    const char* what;
    MouseEvent e;
    long count, current;
    // The value current must hold after the call; an event that is ignored leaves it equal to the
    // one passed in.
    long after;
    bool open;
  };
  // The item under a click is the top item plus the row's distance from the list's first row: row
  // 7 gives 20 + (7 - 5) = 22. Row 8 gives 23, which a list of 22 items does not have, so nothing
  // changes.
  const Case cases[] = {
      {"a click on another row selects it", Press(7, 20), 30, 20, 22, false},
      {"a click on the selected row opens it", Press(5, 10), 30, 20, 20, true},
      {"the last row and column", Press(9, 49), 30, 20, 24, false},
      {"above the list", Press(4, 20), 30, 20, 20, false},
      {"below it", Press(10, 20), 30, 20, 20, false},
      {"right of it", Press(6, 50), 30, 20, 20, false},
      {"a row past the last item", Press(8, 20), 22, 20, 20, false},
      {"the right button", Press(6, 20, MouseEvent::kRight), 30, 20, 20, false},
      {"the wheel up", {MouseEvent::Kind::kWheelUp, 0, 1, 1}, 30, 20, 19, false},
      {"the wheel down, anywhere", {MouseEvent::Kind::kWheelDown, 0, 1, 1}, 30, 20, 21, false},
      {"the wheel up at the first item", {MouseEvent::Kind::kWheelUp, 0, 6, 20}, 30, 0, 0, false},
      {"the wheel down at the last", {MouseEvent::Kind::kWheelDown, 0, 6, 20}, 30, 29, 29, false},
      {"an empty list", Press(5, 10), 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // MouseInList writes the new selection into this variable, so each case works on a copy.
    long current = c.current;
    EXPECT_EQ(MouseInList(c.e, area, 20, c.count, current), c.open);
    EXPECT_EQ(current, c.after);
  }
}

// The users screen's hint on its window's bottom line.
TEST(FrameHintKeyTest, AClickOnAKeyOfTheHintIsThatKey) {
  HeadlessHost host;
  crt::Reset();
  InitWindows();
  OpenWindow(3, 4, 21, 74, MakeAttr(11, 1), MakeAttr(10, 4), 5, 8, 2, 0);
  FrameTitle(4, MakeAttr(14, 1), " [ <F1> Help <F2> Add User < F5 > Locate <Esc> Back ] ");
  // The window's bottom line: it starts on row 3 and is 21 rows high, and 3 + 21 - 1 = 23.
  const int row = 23;
  // Reads the row back to find where a text begins, so that no case depends on the column at which
  // FrameTitle starts the hint. Returns 0, which is no screen column, if the text is not there.
  auto col_of = [&](std::string_view text) {
    for (int c = 1; c <= 80; ++c) {
      std::string here;
      for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        here += static_cast<char>(Screen().Char(row, c + i));
      }
      if (here == text) return c;
    }
    return 0;
  };
  struct Case {
    const char* what;
    MouseEvent e;
    // 256 plus the code for an extended key, the plain code for Esc, and 0 where the click names
    // no key.
    int key;
  };
  const Case cases[] = {
      {"on <F1>", Press(row, col_of("<F1>")), 256 + key::kF1},
      {"on the words after it", Press(row, col_of("Add User") + 4), 256 + key::kF2},
      {"on a key with blanks in its brackets", Press(row, col_of("F5 >")), 256 + key::kF5},
      {"on <Esc>", Press(row, col_of("Back")), key::kEsc},
      {"on the title's bracket", Press(row, col_of("[ <F1>")), 0},
      {"on the frame beside the hint", Press(row, 6), 0},
      {"inside the window", Press(row - 1, col_of("<F1>")), 0},
      {"the right button", Press(row, col_of("<F1>"), MouseEvent::kRight), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FrameHintKey(c.e), c.key);
  }
}

}  // namespace
}  // namespace bwq
