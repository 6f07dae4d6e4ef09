// Terminal bytes as terminfo writes them, for a test's messages: ESC as \E
// and the other control characters as ^X.
#pragma once

#include <string>
#include <string_view>

namespace bwq::testing {

inline std::string Visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\E";
    } else if (c < 32) {
      out += '^';
      out += static_cast<char>(c + 64);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace bwq::testing
