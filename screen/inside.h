// The inside of the top window as a small canvas: rows and columns counted
// from 1 inside the frame, writes clipped to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// The console's current text window.
Inside InsideOfConsoleWindow();
// text in lines of at most width characters: a text that fits stays as it
// is, a longer one is broken at blanks (a word longer than a line where the
// line ends), the blanks at a break dropped.
std::vector<std::string> WrapText(std::string_view text, int width);

// Foreground and background swapped (blink dropped): a selection bar.
uint8_t InverseOf(uint8_t attr);

}  // namespace bwq
