/*
 * Maps positions inside the top window to screen cells and clips them first, since WriteDirect
 * itself runs on into the next screen row.
 */
#include "screen/inside.h"

#include "screen/kit.h"

namespace bwq {

void Inside::Put(int row, int col, std::string_view text, uint8_t attr) const {
  if (row < 1 || row > rows || col > cols) return;
  if (col < 1) {
    // Column -1 skips two characters, so the third lands in column 1.
    std::size_t skip = static_cast<std::size_t>(1 - col);
    if (skip >= text.size()) return;
    text.remove_prefix(skip);
    col = 1;
  }
  text = text.substr(0, static_cast<std::size_t>(cols - col + 1));
  WriteDirect(top + row - 1, left + col - 1, text, attr);
}

void Inside::Fill(int row, uint8_t ch, uint8_t attr) const {
  if (row < 1 || row > rows) return;
  FillBlock(top + row - 1, left, 1, cols, ch, attr);
}

void Inside::Clear(uint8_t attr) const {
  FillBlock(top, left, rows, cols, ' ', attr);
}

Inside InsideOfTopWindow() {
  WindowBox box = TopWindow();
  int frame = box.style == 0 ? 0 : 1;
  return {box.row + frame, box.col + frame, box.height - 2 * frame, box.width - 2 * frame};
}

uint8_t InverseOf(uint8_t attr) {
  // 0x1B, light cyan on blue, becomes 0x31, blue on cyan: the foreground's bright bit is dropped
  // too.
  return static_cast<uint8_t>(((attr & 0x0F) << 4 & 0x70) | ((attr >> 4) & 0x07));
}

}  // namespace bwq
