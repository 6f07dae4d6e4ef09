// The shell's second window layer: framed windows on the console's current
// text window, drawn straight into screen memory, kept on a stack of entries
// so that each can be taken away again with the screen, text window, cursor
// and attribute that lay under it.
//
// Window operations take 1-based screen columns and rows; the write
// operations take 1-based positions within the current text window and are
// clipped to it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bwq::shell {

// The console's text window, cursor and attribute, as seven bytes.
struct TextState {
  uint8_t min_col = 0;     // left column - 1
  uint8_t min_row = 0;     // top row - 1
  uint8_t max_col = 79;    // right column - 1
  uint8_t max_row = 24;    // bottom row - 1
  uint8_t cursor_col = 1;  // 1-based within the window
  uint8_t cursor_row = 1;
  uint8_t attr = 7;
};
static_assert(sizeof(TextState) == 7);

// Eight characters: top-left, top, top-right, left, right, bottom-left,
// bottom, bottom-right.
using FrameSet = std::array<uint8_t, 8>;
// Frame types 1, 2, 3, 4, 5, 0 in this order (single, double, medium shade,
// light shade, dark shade, blanks).
extern const std::array<FrameSet, 6> FrameSets;
// The set of frame type 0-5 (type 0 is the last of FrameSets).
const FrameSet& FrameSetOf(int frame_type);

struct FramedWindowEntry {
  std::unique_ptr<FramedWindowEntry> next;  // the entry below; null at the bottom
  TextState saved_state;                    // as it was before this entry opened
  std::string title;
  uint8_t title_attr = 0;
  uint8_t frame_attr = 0;
  std::vector<uint8_t> saved_screen;  // cells under the box, row by row (char, attr)
};

extern std::unique_ptr<FramedWindowEntry> FramedTop;
extern uint16_t FramedCount;
// Geometry of the last window opened (width and height one less than the
// box's columns and rows).
extern int16_t LastFrameWidth;
extern int16_t LastFrameHeight;
extern int16_t LastFrameType;
extern int16_t LastFrameLeft;
extern int16_t LastFrameRight;
extern int16_t LastFrameTop;
extern int16_t LastFrameBottom;

// Empties the stack.
void InitFramedWindows();

// Opens a framed window over the box (left, top)-(right, bottom) and makes
// its inside the current text window; pushes a shadow entry, then the
// window's entry. The title is cut to 63 characters. shadow_kind: 0 none
// (an entry all the same), 1 one column left and one row down, 2 one column
// right and one row down. text_color 0-15 (16-31 blinking), text_background
// 0-7, frame_type 0-5.
// Refused (false, nothing drawn, nothing pushed) for a frame type or shadow
// kind out of range, an empty box, or a box or shadow not wholly on screen.
bool OpenFramedWindow(int left, int top, int right, int bottom, std::string_view title,
                      uint8_t title_attr, uint8_t frame_attr, int text_color, int text_background,
                      int frame_type, int shadow_kind, uint8_t shadow_attr);
// Takes the top entry away and, if one is left, the next one too. The
// current text window must still be the inside of the top window.
void CloseFramedWindow();

void SaveTextState(TextState& state);
void RestoreTextState(const TextState& state);

// Draws a frame on the border cells of the current text window, the title
// (cut to fit between the corners) centred on the top line, and shrinks the
// window by one cell on each side.
void FrameTextWindow(std::string_view title, const FrameSet& frame_set, uint8_t title_attr,
                     uint8_t frame_attr);
// Grows the current text window by one cell on each side; refused when the
// grown window would not lie on the screen.
void UnframeTextWindow();

// Writes at a window position, cut at the window's right edge; nothing when
// the position lies outside the window.
void WriteInWindow(int column, int row, std::string_view text, uint8_t attr);
void FillInWindow(int column, int row, uint8_t count, uint8_t ch, uint8_t attr);
void FillTextWindow(uint8_t ch, uint8_t attr);

// The cells of the current text window, row by row from its top row.
void SaveWindowArea(std::vector<uint8_t>& buffer);
// Writes back as many cells as the buffer holds, at most the window's.
void RestoreWindowArea(const std::vector<uint8_t>& buffer);
// Width x height x 2 of the current text window (0 when it is empty).
int WindowAreaBytes();

}  // namespace bwq::shell
