// The mouse in the lists (the record lists, the file picker) and the keys
// with it: the wheel moves the selection a row a step, a left click on a
// row selects it, and a click on the selected row opens it as Enter does.
#pragma once

#include "platform/host.h"
#include "platform/keys.h"

namespace bwq {

// The screen rows and columns a list's rows are shown in, its first shown
// item on the top one.
struct ListArea {
  int top = 1, left = 1, rows = 1, cols = 80;
};

// Applies a mouse event to a list of count items, the item first shown on
// the area's top row, current selected: the wheel and a click on another
// row move current; true for a click on the selected item (open it).
bool MouseInList(const MouseEvent& e, const ListArea& area, long first, long count, long& current);

// The key a click names where it lands on a key of the hint on the top
// window's bottom frame line ("<F2> Add User", "< F5 > Locate", "<Esc>
// Return": the key in angle brackets and the words after it, up to the
// next one): the Key::Code of a function key, of Esc or of Enter; 0
// anywhere else.
int FrameHintKey(const MouseEvent& e);

}  // namespace bwq
