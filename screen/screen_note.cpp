/*
 * The first Show holds the row and saves its cells; later calls only overwrite, so under_ keeps
 * what stood there before the note. The destructor undoes both, or does nothing if no cells were
 * saved.
 */
#include "screen/screen_note.h"

#include "platform/screen_memory.h"

namespace bwq {

ScreenNote::~ScreenNote() {
  if (under_.empty()) return;
  ScreenMemory& s = Screen();
  s.ReleaseRow(place_.row);
  for (int col = place_.left; col <= place_.right; ++col) {
    const uint16_t cell = under_[static_cast<std::size_t>(col - place_.left)];
    s.Put(place_.row, col, static_cast<uint8_t>(cell & 0xFF), static_cast<uint8_t>(cell >> 8));
  }
}

void ScreenNote::Show(std::string_view text) {
  ScreenMemory& s = Screen();
  if (under_.empty()) {
    // Kept in view on a terminal a row short while the note stands.
    s.HoldRow(place_.row);
    for (int col = place_.left; col <= place_.right; ++col) {
      // Character in the low byte, attribute in the high: 'A' in colour 7 is 0x0741.
      under_.push_back(
          static_cast<uint16_t>(s.Char(place_.row, col) | (s.Attr(place_.row, col) << 8)));
    }
  }
  for (int col = place_.left; col <= place_.right; ++col) {
    const auto i = static_cast<std::size_t>(col - place_.left);
    s.Put(place_.row, col, i < text.size() ? static_cast<uint8_t>(text[i]) : ' ', place_.attr);
  }
}

}  // namespace bwq
