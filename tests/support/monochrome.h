// What the monochrome rendering makes of a DOS attribute, written out apart
// from the writer for the tests that read a monochrome screen back.
#pragma once

#include <cstdint>

namespace bwq::testing {

struct MonoLook {
  bool blank = false;  // nothing shows (black on black)
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

// Bright is bold; blue on black is underlined; a background lighter than
// the foreground's dark colour is reversed. From darkest to lightest: black,
// blue, red, magenta, green, brown, cyan, light grey.
inline MonoLook MonoLookOf(uint8_t attr) {
  static constexpr int kOrder[8] = {0, 1, 4, 5, 2, 6, 3, 7};  // darkest first
  auto lightness = [](int colour) {
    for (int i = 0; i < 8; ++i) {
      if (kOrder[i] == colour) return i;
    }
    return 0;
  };
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  MonoLook look;
  if (fg == 0 && bg == 0) {
    look.blank = true;
    return look;
  }
  look.bold = (attr & 8) != 0;
  look.reverse = lightness(fg) < lightness(bg);
  look.underline = !look.reverse && fg == 1 && bg == 0;
  return look;
}

}  // namespace bwq::testing
