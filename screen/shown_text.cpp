/*
 * Maps the bytes of a line to screen columns or to UTF-8. The tab rule stands in both ShownColumns
 * and ShownColumnOf and must stay the same, or computed columns would miss the drawn text.
 */
#include "screen/shown_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace bwq {

std::string ShownColumns(std::string_view line, int first, int width) {
  std::string out;
  out.reserve(static_cast<std::size_t>(width));
  int col = 0;
  const int stop = first + width;
  for (char ch : line) {
    if (col >= stop) break;
    if (ch == '\t') {
      int next = (col / 8 + 1) * 8;
      // A tab may straddle the left edge: at column 2 with first 4, only columns 4 to 7 give
      // blanks.
      for (; col < next && col < stop; ++col) {
        if (col >= first) out += ' ';
      }
      continue;
    }
    if (col >= first) out += ch;
    ++col;
  }
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

int ShownWidth(std::string_view line) {
  return ShownColumnOf(line, line.size());
}

int ShownColumnOf(std::string_view line, std::size_t index) {
  int col = 0;
  // An index past the end gives the line's full width.
  for (std::size_t i = 0; i < index && i < line.size(); ++i) {
    col = line[i] == '\t' ? (col / 8 + 1) * 8 : col + 1;
  }
  return col;
}

std::string LineAsUtf8(std::string_view line) {
  std::string out;
  out.reserve(line.size() + line.size() / 4);
  for (char ch : line) {
    uint8_t b = static_cast<uint8_t>(ch);
    // Byte 127 is left out here, so it becomes a glyph too.
    if (b == '\t' || b == '\f' || (b >= 32 && b < 127)) {
      out += ch;
    } else {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  return out;
}

}  // namespace bwq
