/*
 * Gathers the whole message into one list of rows before placing any, since centring needs the
 * final height, then writes it and blocks until a key comes. The overload without a canvas adds a
 * clear on either side.
 */
#include "screen/pause.h"

#include <algorithm>

#include "platform/host.h"
#include "screen/kit.h"

namespace bwq {

void WaitForKeyPress() {
  host::ReadKey();
}

void ShowMessageAndWait(const Inside& canvas, uint8_t attr, const std::vector<std::string>& lines,
                        const MessagePlace& place) {
  std::vector<std::string> all;
  for (const std::string& line : lines) {
    for (std::string& part : WrapText(line, place.width)) all.push_back(std::move(part));
  }
  all.emplace_back();
  all.emplace_back(kPressAnyKey);
  const int count = static_cast<int>(all.size());
  // Five rows on a 20-row canvas start at row 8. A message taller than the canvas starts at row 1.
  const int first = place.row > 0 ? place.row : std::max(1, (canvas.rows - count) / 2 + 1);
  for (int i = 0; i < count; ++i) {
    int row = first + i;
    if (i == count - 1 && place.press_line_in_view && row > canvas.rows) {
      // It takes the whole last row.
      row = canvas.rows;
      // An earlier pass may have written a message line here, which would show beside the shorter
      // prompt.
      canvas.Fill(row, ' ', attr);
    }
    const std::string_view text =
        std::string_view(all[i]).substr(0, static_cast<std::size_t>(std::max(0, canvas.cols)));
    // Centred on the cut text, so the column never falls below 1.
    const int col =
        place.col > 0 ? place.col : (canvas.cols - static_cast<int>(text.size())) / 2 + 1;
    canvas.Put(row, col, text, attr);
  }
  WaitForKeyPress();
}

void ShowMessageAndWait(const std::vector<std::string>& lines) {
  const Inside in = InsideOfTopWindow();
  const uint8_t attr = TopWindow().text_attr;
  in.Clear(attr);
  // A blank column kept on either side.
  ShowMessageAndWait(in, attr, lines, {.width = in.cols - 2});
  in.Clear(attr);
}

}  // namespace bwq
