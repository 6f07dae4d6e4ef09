// The inside of the top window as a small canvas: rows and columns counted
// from 1 inside the frame, writes clipped to it.
#pragma once

#include <cstdint>
#include <string_view>

namespace bwq {

struct Inside {
  int top = 1;   // screen row of inside row 1
  int left = 1;  // screen column of inside column 1
  int rows = 25;
  int cols = 80;
  // Writes text at inside (row, col), cut at the right edge; nothing outside.
  void Put(int row, int col, std::string_view text, uint8_t attr) const;
  void Fill(int row, uint8_t ch, uint8_t attr) const;  // one whole row
  void Clear(uint8_t attr) const;
};

// The inside of the top window (the whole screen for window 0).
Inside InsideOfTopWindow();
// Foreground and background swapped (blink dropped): a selection bar.
uint8_t InverseOf(uint8_t attr);

}  // namespace bwq
