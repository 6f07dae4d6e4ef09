// The window stack, frames, shadows and direct writes of the window kit.
// The menus live in menus.cpp; both share the stack through kit_state.h.

#include "screen/kit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "screen/kit_state.h"

namespace bwq {

int ExplodeDelay = 500;

namespace kit {

namespace {

constexpr int kMaxOpen = 30;
// The growth of an exploding window is shown in this many boxes, the last
// one being the window itself.
constexpr int kExplodeSteps = 8;

struct FrameChars {
  uint8_t tl, tr, bl, br, vert, horiz;
};

// Unknown styles draw the single-line frame: every window then still has a
// visible, well-formed border and the inside is where the caller expects it.
FrameChars CharsOf(int style) {
  switch (style) {
    case 2:
      return {201, 187, 200, 188, 186, 205};
    case 3:
      return {213, 184, 212, 190, 179, 205};
    case 4:
      return {214, 183, 211, 189, 186, 196};
    case 5:
      return {219, 219, 219, 219, 219, 219};
    case 6:
      return {176, 176, 176, 176, 176, 176};
    case 7:
      return {177, 177, 177, 177, 177, 177};
    case 14:
      return {204, 185, 200, 188, 186, 205};
    default:
      return {218, 191, 192, 217, 179, 196};
  }
}

// One row down and two columns right of the box, less the box itself. Kind
// 2 is the only shadow there is; any other kind draws none.
bool InShadow(int r, int c, int row, int col, int height, int width, int shadow) {
  if (shadow != 2) return false;
  bool in_moved = r >= row + 1 && r <= row + height && c >= col + 2 && c <= col + width + 1;
  bool in_box = r >= row && r < row + height && c >= col && c < col + width;
  return in_moved && !in_box;
}

void DrawBox(int row, int col, int height, int width, uint8_t text_attr, uint8_t frame_attr,
             int style) {
  if (height <= 0 || width <= 0) return;
  ScreenMemory& s = Screen();
  FrameChars f = CharsOf(style);
  int bottom = row + height - 1;
  int right = col + width - 1;
  // A row of the box: its edges in the frame's colours, and the run between
  // them (a line of the frame on the top and bottom rows, blanks in the
  // text's colours inside).
  const auto draw_row = [&](int r, uint8_t left_ch, uint8_t run_ch, uint8_t run_attr,
                            uint8_t right_ch) {
    s.Put(r, col, left_ch, frame_attr);
    if (width == 1) return;
    s.PutRun(r, col + 1, width - 2, run_ch, run_attr);
    s.Put(r, right, right_ch, frame_attr);
  };
  if (height == 1) {
    draw_row(row, f.bl, f.horiz, frame_attr, f.br);
    return;
  }
  draw_row(row, f.tl, f.horiz, frame_attr, f.tr);
  if (width >= 2 && col >= 1 && right <= ScreenMemory::kCols) {
    // The rows inside are alike and lie across the screen whole: one row's
    // cells made once, then copied into each of them on the screen.
    std::array<uint8_t, ScreenMemory::kCols * 2> line;
    const std::size_t bytes = static_cast<std::size_t>(width) * 2;
    for (std::size_t i = 2; i < bytes - 2; i += 2) {
      line[i] = ' ';
      line[i + 1] = text_attr;
    }
    line[0] = line[bytes - 2] = f.vert;
    line[1] = line[bytes - 1] = frame_attr;
    const int first = std::max(row + 1, 1);
    const int last = std::min(bottom - 1, s.Rows());
    for (int r = first; r <= last; ++r) {
      std::memcpy(s.Data() + (static_cast<std::size_t>(r - 1) * ScreenMemory::kCols +
                              static_cast<std::size_t>(col - 1)) *
                                 2,
                  line.data(), bytes);
    }
    if (first <= last) s.Touch();
  } else {
    for (int r = row + 1; r < bottom; ++r) draw_row(r, f.vert, ' ', text_attr, f.vert);
  }
  draw_row(bottom, f.bl, f.horiz, frame_attr, f.br);
}

void DrawShadow(int row, int col, int height, int width, uint8_t shadow_attr, int shadow) {
  if (shadow != 2 || height <= 0 || width <= 0) return;
  ScreenMemory& s = Screen();
  // The two columns right of the box below its top row, then the row
  // below it (see InShadow).
  const int right = std::max(col + 2, col + width);
  for (int r = row + 1; r < row + height; ++r) {
    s.PutAttrRun(r, right, col + width + 2 - right, shadow_attr);
  }
  s.PutAttrRun(row + height, col + 2, width, shadow_attr);
}

void DrawWindow(int row, int col, int height, int width, uint8_t text_attr, uint8_t frame_attr,
                int style, uint8_t shadow_attr, int shadow, int explode) {
  if (explode == 1 && height > 0 && width > 0) {
    // ExplodeDelay counts busy rounds of the old machines; a hundred of them
    // make a millisecond here, so the usual 500 grows a window in 35 ms and
    // the monochrome 3500 in a quarter of a second.
    int pause_ms = ExplodeDelay / 100;
    for (int k = 1; k < kExplodeSteps; ++k) {
      int h = std::max(std::min(2, height), height * k / kExplodeSteps);
      int w = std::max(std::min(2, width), width * k / kExplodeSteps);
      // Each step's box lies inside the next, so the final box covers them all.
      DrawBox(row + (height - h) / 2, col + (width - w) / 2, h, w, text_attr, frame_attr, style);
      host::Flush();
      if (pause_ms > 0) host::Delay(pause_ms);
    }
  }
  DrawBox(row, col, height, width, text_attr, frame_attr, style);
  DrawShadow(row, col, height, width, shadow_attr, shadow);
}

// The console text window for a box: its inside, or the box itself when the
// inside is empty, clipped to the screen. False when nothing is on screen.
bool TextAreaOf(const WindowBox& b, crt::TextWindow& out) {
  crt::TextWindow w{b.col + 1, b.row + 1, b.col + b.width - 2, b.row + b.height - 2};
  if (w.left > w.right || w.top > w.bottom) {
    w = {b.col, b.row, b.col + b.width - 1, b.row + b.height - 1};
  }
  w.left = std::max(w.left, 1);
  w.top = std::max(w.top, 1);
  w.right = std::min(w.right, ScreenMemory::kCols);
  w.bottom = std::min(w.bottom, Screen().Rows());
  if (w.left > w.right || w.top > w.bottom) return false;
  out = w;
  return true;
}

}  // namespace

void PutLinear(int row, int col, uint8_t ch, uint8_t attr) {
  ScreenMemory& s = Screen();
  // Direct writes address the screen as the adapter's memory does: a column
  // past the row's end is the next row's start. Only the memory's ends clip.
  long offset = static_cast<long>(row - 1) * s.Cols() + (col - 1);
  if (offset < 0 || offset >= static_cast<long>(s.Rows()) * s.Cols()) return;
  s.Put(static_cast<int>(offset / s.Cols()) + 1, static_cast<int>(offset % s.Cols()) + 1, ch, attr);
}

void FocusOnTop() {
  // Window 0 of a tall screen still has its layout in the top 25 rows.
  const WindowBox& b = Top().box;
  Screen().SetFocusRows(b.row, std::min(b.row + b.height - 1, ScreenMemory::kLayoutRows));
}

State& GetState() {
  static State state;
  return state;
}

const Entry& Top() {
  State& st = GetState();
  return st.stack.empty() ? st.base : st.stack.back();
}

}  // namespace kit

void InitWindows() {
  kit::State& st = kit::GetState();
  st.stack.clear();
  st.base = kit::Entry{};
  st.base.box =
      WindowBox{1, 1, Screen().Rows(), ScreenMemory::kCols, crt::TextAttr(), crt::TextAttr(), 0};
  st.base.text_area = crt::TextWindow{1, 1, ScreenMemory::kCols, Screen().Rows()};
  st.base.has_text_area = true;
  st.bar_active = false;
  st.pending_step = 0;
  ExplodeDelay = 500;
  kit::FocusOnTop();
}

bool OpenWindow(int row, int col, int height, int width, uint8_t text_attr, uint8_t frame_attr,
                int style, uint8_t shadow_attr, int shadow, int explode) {
  kit::State& st = kit::GetState();
  if (static_cast<int>(st.stack.size()) >= kit::kMaxOpen) return false;

  ScreenMemory& s = Screen();
  kit::Entry e;
  e.box = WindowBox{row, col, height, width, text_attr, frame_attr, style};
  e.shadow = shadow == 2 ? 2 : 0;
  e.cursor_row = s.CursorRow();
  e.cursor_col = s.CursorCol();

  if (height > 0 && width > 0) {
    int extra_rows = e.shadow == 2 ? 1 : 0;
    int extra_cols = e.shadow == 2 ? 2 : 0;
    e.save_top = std::max(row, 1);
    e.save_left = std::max(col, 1);
    int save_bottom = std::min(row + height - 1 + extra_rows, s.Rows());
    int save_right = std::min(col + width - 1 + extra_cols, s.Cols());
    e.save_rows = std::max(0, save_bottom - e.save_top + 1);
    e.save_cols = std::max(0, save_right - e.save_left + 1);
    // The rectangle lies on the screen: its rows are copied as the memory
    // holds them, character and attribute a cell.
    const std::size_t row_bytes = static_cast<std::size_t>(e.save_cols) * 2;
    e.saved.resize(static_cast<std::size_t>(e.save_rows) * row_bytes);
    for (int r = 0; r < e.save_rows; ++r) {
      const std::size_t from = (static_cast<std::size_t>(e.save_top - 1 + r) * ScreenMemory::kCols +
                                static_cast<std::size_t>(e.save_left - 1)) *
                               2;
      std::copy_n(s.Data() + from, row_bytes,
                  e.saved.data() + static_cast<std::size_t>(r) * row_bytes);
    }
  }
  e.has_text_area = kit::TextAreaOf(e.box, e.text_area);
  st.stack.push_back(std::move(e));

  kit::DrawWindow(row, col, height, width, text_attr, frame_attr, style, shadow_attr, shadow,
                  explode);
  kit::FocusOnTop();
  const kit::Entry& top = st.stack.back();
  crt::SetTextAttr(text_attr);
  if (top.has_text_area) {
    crt::SetWindow(top.text_area);
    s.SetCursor(top.text_area.top, top.text_area.left);
  }
  return true;
}

void CloseWindow() {
  kit::State& st = kit::GetState();
  if (st.stack.empty()) return;
  ScreenMemory& s = Screen();
  {
    const kit::Entry& e = st.stack.back();
    const WindowBox& b = e.box;
    std::size_t i = 0;
    for (int r = e.save_top; r < e.save_top + e.save_rows; ++r) {
      for (int c = e.save_left; c < e.save_left + e.save_cols; ++c, i += 2) {
        // Only the cells the window covered go back: the corners of the
        // saved rectangle beside the shadow may have changed meanwhile.
        bool in_box = r >= b.row && r < b.row + b.height && c >= b.col && c < b.col + b.width;
        if (in_box || kit::InShadow(r, c, b.row, b.col, b.height, b.width, e.shadow)) {
          s.Put(r, c, e.saved[i], e.saved[i + 1]);
        }
      }
    }
    s.SetCursor(e.cursor_row, e.cursor_col);
  }
  st.stack.pop_back();
  kit::FocusOnTop();
  const kit::Entry& below = kit::Top();
  if (below.has_text_area) crt::SetWindow(below.text_area);
  crt::SetTextAttr(below.box.text_attr);
}

int OpenWindowCount() {
  return static_cast<int>(kit::GetState().stack.size());
}

void DrawFrame(int row, int col, int height, int width, uint8_t text_attr, uint8_t frame_attr,
               int style, uint8_t shadow_attr, int shadow, int explode) {
  kit::DrawWindow(row, col, height, width, text_attr, frame_attr, style, shadow_attr, shadow,
                  explode);
}

void FrameTitle(int place, uint8_t attr, std::string_view text) {
  const WindowBox& b = kit::Top().box;
  int len = static_cast<int>(text.size());
  int row = place >= 4 ? b.row + b.height - 1 : b.row;
  int col;
  switch (place) {
    case 1:
    case 4:
      col = b.col + 2;
      break;
    case 3:
    case 6:
      col = b.col + b.width - 2 - len;
      break;
    default:  // 2, 5 and anything else: centred
      col = b.col + b.width / 2 - len / 2;
      break;
  }
  WriteDirect(row, col, text, attr);
}

void WriteAt(int row, int col, std::string_view text) {
  const WindowBox& b = kit::Top().box;
  WriteDirect(b.row + row, b.col + col, text, b.text_attr);
}

void WriteCentred(int row, std::string_view text) {
  const WindowBox& b = kit::Top().box;
  int len = static_cast<int>(text.size());
  WriteDirect(b.row + row, b.col + b.width / 2 - len / 2, text, b.text_attr);
}

void WriteDirect(int row, int col, std::string_view text, uint8_t attr) {
  Screen().PutLinearText(row, col, text, attr);
}

void FillBlock(int row, int col, int rows, int cols, uint8_t ch, uint8_t attr) {
  if (cols <= 0) return;
  ScreenMemory& s = Screen();
  for (int r = row; r < row + rows; ++r) s.PutLinearRun(r, col, cols, ch, attr);
}

void CursorOff() {
  Screen().SetCursorVisible(false);
}
void CursorOn() {
  Screen().SetCursorVisible(true);
}

WindowBox TopWindow() {
  return kit::Top().box;
}

}  // namespace bwq
