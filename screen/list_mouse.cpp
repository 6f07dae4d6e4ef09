#include "screen/list_mouse.h"

#include <algorithm>

namespace bwq {

host::Input NextKeyOrMouse() {
  host::Input in = host::ReadInput();
  if (in.key == 0) in.key = 256 + host::ReadKey();
  return in;
}

bool MouseInList(const MouseEvent& e, const ListArea& area, long first, long count, long& current) {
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
  const long item = first + (e.row - area.top);
  if (item >= count) return false;
  if (item == current) return true;
  current = item;
  return false;
}

}  // namespace bwq
