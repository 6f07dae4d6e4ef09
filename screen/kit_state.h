// The window kit's own state, shared by its window and menu halves. Not for
// use outside screen/.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/console.h"
#include "screen/kit.h"

namespace bwq::kit {

struct Entry {
  WindowBox box;
  int shadow = 0;  // 0 or 2
  // The console text window while this window is on top.
  crt::TextWindow text_area;
  bool has_text_area = false;
  // The cursor when this window opened; it returns when the window closes.
  int cursor_row = 1, cursor_col = 1;
  // The on-screen part of box and shadow as a rectangle, char and attribute
  // per cell, row by row.
  int save_top = 1, save_left = 1, save_rows = 0, save_cols = 0;
  std::vector<uint8_t> saved;
};

struct State {
  Entry base;                // window 0, the whole screen
  std::vector<Entry> stack;  // the open windows, top last
  // Set when a bar menu ends with a choice, cleared when a pull-down (or the
  // bar) is left by Esc: while set, Left and Right leave a pull-down and move
  // the bar.
  bool bar_active = false;
  // -1 or +1: the step the next bar menu takes at once, then opens the item.
  int pending_step = 0;
};

State& GetState();
const Entry& Top();
// Tells the screen that the top window's rows are the ones to keep in view.
void FocusOnTop();
// A write at a screen position, wrapping past a row's end as screen memory
// does; positions before the first cell or past the last are not written.
void PutLinear(int row, int col, uint8_t ch, uint8_t attr);

}  // namespace bwq::kit
