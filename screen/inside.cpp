/*
 * Maps positions inside a window to screen positions, and holds the text wrapping and colour
 * helpers used with them. An Inside is a copy of the geometry at the time of the call, so it does
 * not follow a window opened later.
 */
#include "screen/inside.h"

#include <algorithm>

#include "platform/console.h"
#include "screen/kit.h"

namespace bwq {

void Inside::Put(int row, int col, std::string_view text, uint8_t attr) const {
  if (row < 1 || row > rows || col > cols) return;
  // A start left of the edge loses the hidden characters: col -2 skips three and writes from
  // column 1.
  if (col < 1) {
    std::size_t skip = static_cast<std::size_t>(1 - col);
    if (skip >= text.size()) return;
    text.remove_prefix(skip);
    col = 1;
  }
  // WriteDirect would run on past the window's edge, so the cut has to happen here.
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

Inside InsideOfConsoleWindow() {
  const crt::TextWindow w = crt::GetWindow();
  return {w.top, w.left, w.Height(), w.Width()};
}

std::vector<std::string> WrapText(std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(std::max(1, width));
  auto trimmed = [](std::string_view t) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  std::vector<std::string> lines;
  while (text.size() > w) {
    // The last blank where the line may end, else a hard break.
    std::size_t cut = text.rfind(' ', w);
    std::string_view head =
        cut == std::string_view::npos ? std::string_view() : trimmed(text.substr(0, cut));
    // When no blank is found cut is npos and this wraps to 0; head is then empty, and the branch
    // below sets next to w so the loop still advances.
    std::size_t next = cut + 1;
    if (head.empty()) {
      head = text.substr(0, w);
      next = w;
    }
    lines.emplace_back(head);
    text.remove_prefix(next);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  lines.emplace_back(text);
  return lines;
}

// Only three bits of each colour survive, so a bright foreground becomes a normal background: 0x1E
// gives 0x61.
uint8_t InverseOf(uint8_t attr) {
  return static_cast<uint8_t>(((attr & 0x0F) << 4 & 0x70) | ((attr >> 4) & 0x07));
}

}  // namespace bwq
