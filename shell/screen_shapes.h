// The screens that the utilities and the data-file views put over the menus:
// a full-screen backdrop with a banner and a fill, with a shadowed window
// that grows from its centre over it; or one plain full-screen window.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/kit.h"

namespace bwq::shell {

// The full-screen window under the dialog window: a banner on its top frame
// and its inside filled with one character in attribute byte 7.
struct Backdrop {
  uint8_t text = 0, frame = 0;
  int style = 0;
  std::string_view banner = {};
  uint8_t banner_attr = 0;
  uint8_t fill = 0;
};

// A window's box, colours and frame style.
struct WindowShape {
  int row = 1, col = 1, height = 25, width = 80;
  uint8_t text = 0, frame = 0;
  int style = 0;
};

struct TwoWindowScreen {
  Backdrop backdrop = {};
  WindowShape window = {};
  std::string_view title = {};  // on the window's top frame; empty: none
  uint8_t title_attr = 0;
  std::string_view hint = {};  // on its bottom frame, in the title's colours; empty: none
};

// The same screen with a title and a hint of its own.
constexpr TwoWindowScreen Titled(TwoWindowScreen s, std::string_view title, uint8_t title_attr,
                                 std::string_view hint = {}) {
  s.title = title;
  s.title_attr = title_attr;
  s.hint = hint;
  return s;
}

// The six screens, named after the views entry that opens each; five of
// them serve the DOS utilities too.
namespace screens {

inline constexpr std::string_view kBanner = "< MAROWIND SOFTWARE >";

inline constexpr TwoWindowScreen kUsers = {
    .backdrop = {.text = MakeAttr(14, 1),
                 .frame = MakeAttr(14, 1),
                 .style = 1,
                 .banner = kBanner,
                 .banner_attr = MakeAttr(14, 1),
                 .fill = 177},
    .window = {.row = 3,
               .col = 4,
               .height = 21,
               .width = 74,
               .text = MakeAttr(11, 1),
               .frame = MakeAttr(10, 4),
               .style = 5},
};
inline constexpr TwoWindowScreen kFileAreas = {
    .backdrop = {.text = MakeAttr(14, 1),
                 .frame = MakeAttr(14, 1),
                 .style = 3,
                 .banner = kBanner,
                 .banner_attr = MakeAttr(14, 1),
                 .fill = 178},
    .window = {.row = 3,
               .col = 5,
               .height = 19,
               .width = 70,
               .text = MakeAttr(14, 1),
               .frame = MakeAttr(14, 1),
               .style = 2},
};
inline constexpr TwoWindowScreen kConferences = {
    .backdrop = {.text = MakeAttr(14, 1),
                 .frame = MakeAttr(14, 1),
                 .style = 2,
                 .banner = kBanner,
                 .banner_attr = MakeAttr(14, 1),
                 .fill = 178},
    .window = {.row = 4,
               .col = 4,
               .height = 18,
               .width = 70,
               .text = MakeAttr(14, 4),
               .frame = MakeAttr(14, 4),
               .style = 3},
};
inline constexpr TwoWindowScreen kNodeData = {
    .backdrop = {.text = MakeAttr(14, 0),
                 .frame = MakeAttr(14, 1),
                 .style = 2,
                 .banner = " < MAROWIND SOFTWARE >",
                 .banner_attr = MakeAttr(14, 0),
                 .fill = 176},
    .window = {.row = 3,
               .col = 3,
               .height = 21,
               .width = 75,
               .text = MakeAttr(11, 0),
               .frame = MakeAttr(11, 0),
               .style = 7},
};
inline constexpr TwoWindowScreen kSystemData = {
    .backdrop = {.text = MakeAttr(14, 0),
                 .frame = MakeAttr(14, 1),
                 .style = 2,
                 .banner = kBanner,
                 .banner_attr = MakeAttr(14, 1),
                 .fill = 177},
    .window = {.row = 3,
               .col = 4,
               .height = 20,
               .width = 74,
               .text = MakeAttr(10, 0),
               .frame = MakeAttr(10, 0),
               .style = 6},
};
inline constexpr TwoWindowScreen kEvents = {
    .backdrop = {.text = MakeAttr(14, 0),
                 .frame = MakeAttr(14, 1),
                 .style = 2,
                 .banner = kBanner,
                 .banner_attr = MakeAttr(14, 1),
                 .fill = 'E'},
    .window = {.row = 5,
               .col = 5,
               .height = 15,
               .width = 50,
               .text = MakeAttr(11, 4),
               .frame = MakeAttr(11, 4),
               .style = 5},
};

}  // namespace screens

// Opens the backdrop, waits 200 ms, opens the window over it with its title
// and hint; then changes to directory (none when empty; fatal on failure),
// stops the clock and clears the window's inside.
void OpenTwoWindows(const TwoWindowScreen& s, std::string_view directory);

// The plain full-screen window of the logs, the last four views and the
// date, time and environment utilities: yellow on black in a blue frame.
void OpenFullScreenWindow();

}  // namespace bwq::shell
