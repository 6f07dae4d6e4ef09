// The frame that every pull-down routine of the shell shares: its prompt
// line, its window with a title and an exit hint, and the loop that carries
// out each chosen item until the menu is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "screen/kit.h"
#include "shell/screen_shapes.h"

namespace bwq::shell {

struct PullDownFrame {
  std::string_view prompt = {};  // at row 23, column 10
  uint8_t prompt_attr = 0;
  WindowShape window = {};      // shadowed (attribute 8, kind 2), not exploding
  std::string_view title = {};  // top frame, (14,1)
  std::string_view hint = {};   // bottom frame, (14,4)
  // The window covers the clock's cells: the clock stops before it opens
  // and starts again when the menu is left.
  bool covers_clock = false;
  bool clear_inside = false;  // cleared once the titles are on
  // The clock starts again when the menu is left (also when it was not
  // stopped here: the items stop it).
  bool clock_on_leaving = false;
};

// Writes the prompt and opens the window; repeats PullDownMenu on m and
// carry_out(item) for each chosen item until nothing is chosen, then closes
// the window. MainLoopDone is true only between that choice and the return.
void RunPullDown(const PullDownFrame& frame, MenuDef& m,
                 const std::function<void(int item)>& carry_out);

// Row `item` (1-based) of a menu's table; null past its end.
template <typename Rows>
auto RowOf(Rows& rows, int item) -> decltype(&rows[0]) {
  if (item < 1 || static_cast<std::size_t>(item) > rows.size()) return nullptr;
  return &rows[static_cast<std::size_t>(item - 1)];
}

}  // namespace bwq::shell
