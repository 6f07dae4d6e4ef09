/*
 * Turns mouse events into list moves and into key codes. MouseInList changes only current and
 * leaves scrolling to the caller, which passes the first shown item by value. FrameHintKey reads
 * the characters on the screen itself, so a hint works as soon as it is drawn on the bottom frame
 * line, with no table of buttons to keep in step.
 */
#include "screen/list_mouse.h"

#include <algorithm>
#include <string>

#include "platform/dos/case_fold.h"
#include "platform/screen_memory.h"
#include "screen/kit.h"

namespace bwq {

bool MouseInList(const MouseEvent& e, const ListArea& area, long first, long count, long& current) {
  // With no items the wheel-down limit, count - 1, would select item -1.
  if (count <= 0) return false;
  switch (e.kind) {
    case MouseEvent::Kind::kWheelUp:
      current = std::max(0L, current - 1);
      return false;
    case MouseEvent::Kind::kWheelDown:
      current = std::min(count - 1, current + 1);
      return false;
    case MouseEvent::Kind::kPress:
      break;
  }
  if (e.button != MouseEvent::kLeft || e.row < area.top || e.row >= area.top + area.rows ||
      e.col < area.left || e.col >= area.left + area.cols) {
    return false;
  }
  // With area.top 4 and first 10, a click on screen row 6 means item 12; rows below the last item
  // are ignored.
  const long item = first + (e.row - area.top);
  if (item >= count) return false;
  if (item == current) return true;
  current = item;
  return false;
}

int FrameHintKey(const MouseEvent& e) {
  const WindowBox box = TopWindow();
  const int bottom = box.row + box.height - 1;
  if (e.kind != MouseEvent::Kind::kPress || e.button != MouseEvent::kLeft || e.row != bottom ||
      e.col <= box.col || e.col >= box.col + box.width - 1) {
    return 0;
  }
  const ScreenMemory& s = Screen();
  // Back to the key's opening bracket; a bracket of the frame's title ([ ])
  // ends the search.
  int open = e.col;
  while (open > box.col && s.Char(e.row, open) != '<') {
    const uint8_t ch = s.Char(e.row, open);
    if (ch == '[' || ch == ']') return 0;
    --open;
  }
  if (s.Char(e.row, open) != '<') return 0;
  std::string name;
  int c = open + 1;
  for (; c < box.col + box.width - 1 && s.Char(e.row, c) != '>'; ++c) {
    // Dropping blanks and folding case makes "< f5 >" read as "F5".
    if (s.Char(e.row, c) != ' ') name += static_cast<char>(dos::UpperCase(s.Char(e.row, c)));
  }
  if (s.Char(e.row, c) != '>' || name.empty()) return 0;
  if (name == "ESC") return key::kEsc;
  if (name == "ENTER" || name == "RETURN") return key::kEnter;
  const bool function_key = name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
                            name.find_first_not_of("0123456789", 1) == std::string::npos;
  if (!function_key) return 0;
  // At most two digits get here, so std::stoi cannot overflow. F5 gives kF1 + 4 with kExtended
  // added, while F0 and F12 give 0.
  const int n = std::stoi(name.substr(1));
  return n >= 1 && n <= 10 ? key::kExtended + key::kF1 + n - 1 : 0;
}

}  // namespace bwq
