#include "shell/framed_windows.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/screen_memory.h"

// The old colour adapter needed every cell written during a horizontal
// retrace to avoid snow; a terminal has no such thing, so writes go straight
// into screen memory.

namespace bwq::shell {

const std::array<FrameSet, 6> FrameSets = {{
    {218, 196, 191, 179, 179, 192, 196, 217},
    {201, 205, 187, 186, 186, 200, 205, 188},
    {177, 177, 177, 177, 177, 177, 177, 177},
    {176, 176, 176, 176, 176, 176, 176, 176},
    {178, 178, 178, 178, 178, 178, 178, 178},
    {32, 32, 32, 32, 32, 32, 32, 32},
}};

const FrameSet& FrameSetOf(int frame_type) {
  return FrameSets[frame_type >= 1 && frame_type <= 5 ? frame_type - 1 : 5];
}

std::unique_ptr<FramedWindowEntry> FramedTop;
uint16_t FramedCount = 0;
int16_t LastFrameWidth = 0;
int16_t LastFrameHeight = 0;
int16_t LastFrameType = 0;
int16_t LastFrameLeft = 0;
int16_t LastFrameRight = 0;
int16_t LastFrameTop = 0;
int16_t LastFrameBottom = 0;

namespace {

constexpr std::size_t kTitleCapacity = 63;

// Each frame part's index in a FrameSet.
enum FramePart { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight };

bool BoxOnScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && left <= right && top <= bottom && right <= Screen().Cols() &&
         bottom <= Screen().Rows();
}

// A window of the console that may have shrunk past empty (the inside of a
// frame one or two cells wide or high): width and height never below 0.
int Width(const crt::TextWindow& w) {
  return std::max(0, w.Width());
}
int Height(const crt::TextWindow& w) {
  return std::max(0, w.Height());
}

// Clears the inside that a frame left, cursor to its top left; an empty
// inside has nothing to clear.
void ClearInside() {
  crt::TextWindow w = crt::GetWindow();
  if (Width(w) > 0 && Height(w) > 0) crt::ClrScr();
}

// One run of cells from a window position, cut at the window's right edge.
template <class CellAt>
void PutRun(int column, int row, std::size_t count, uint8_t attr, CellAt cell_at) {
  crt::TextWindow w = crt::GetWindow();
  if (count == 0 || column < 1 || row < 1 || column > Width(w) || row > Height(w)) return;
  int x = w.left + column - 1;
  int y = w.top + row - 1;
  auto n = std::min<std::size_t>(count, static_cast<std::size_t>(w.right - x + 1));
  for (std::size_t i = 0; i < n; ++i) Screen().Put(y, x + static_cast<int>(i), cell_at(i), attr);
}

void PushEntry(std::unique_ptr<FramedWindowEntry> entry) {
  entry->next = std::move(FramedTop);
  FramedTop = std::move(entry);
  ++FramedCount;
}

std::unique_ptr<FramedWindowEntry> NewEntry(std::string_view title, uint8_t title_attr,
                                            uint8_t frame_attr) {
  auto entry = std::make_unique<FramedWindowEntry>();
  SaveTextState(entry->saved_state);
  entry->title = std::string(title);
  entry->title_attr = title_attr;
  entry->frame_attr = frame_attr;
  return entry;
}

void TakeTopEntry() {
  UnframeTextWindow();
  RestoreWindowArea(FramedTop->saved_screen);
  RestoreTextState(FramedTop->saved_state);
  FramedTop = std::move(FramedTop->next);
  --FramedCount;
}

}  // namespace

void InitFramedWindows() {
  FramedTop.reset();
  FramedCount = 0;
}

bool OpenFramedWindow(int left, int top, int right, int bottom, std::string_view title,
                      uint8_t title_attr, uint8_t frame_attr, int text_color, int text_background,
                      int frame_type, int shadow_kind, uint8_t shadow_attr) {
  if (frame_type < 0 || frame_type > 5 || shadow_kind < 0 || shadow_kind > 2) return false;
  int shift = shadow_kind == 1 ? -1 : (shadow_kind == 2 ? 1 : 0);
  int drop = shadow_kind == 0 ? 0 : 1;
  if (!BoxOnScreen(left, top, right, bottom) ||
      !BoxOnScreen(left + shift, top + drop, right + shift, bottom + drop)) {
    return false;
  }
  title = title.substr(0, kTitleCapacity);

  // The shadow: a frame of shade under the window, of which only the column
  // and row that stick out beside and below it stay visible.
  auto shadow = NewEntry(title, title_attr, frame_attr);
  crt::Window(left + shift, top + drop, right + shift, bottom + drop);
  crt::SetTextAttr(0);
  SaveWindowArea(shadow->saved_screen);
  FrameTextWindow(title, FrameSetOf(shadow_kind == 0 ? 0 : 3), shadow_attr, shadow_attr);
  ClearInside();
  PushEntry(std::move(shadow));

  auto window = NewEntry(title, title_attr, frame_attr);
  crt::Window(left, top, right, bottom);
  crt::TextColor(text_color);
  crt::TextBackground(text_background);
  SaveWindowArea(window->saved_screen);
  FrameTextWindow(title, FrameSetOf(frame_type), title_attr, frame_attr);
  ClearInside();
  PushEntry(std::move(window));

  LastFrameWidth = static_cast<int16_t>(right - left);
  LastFrameHeight = static_cast<int16_t>(bottom - top);
  LastFrameType = static_cast<int16_t>(frame_type);
  LastFrameLeft = static_cast<int16_t>(left);
  LastFrameRight = static_cast<int16_t>(right);
  LastFrameTop = static_cast<int16_t>(top);
  LastFrameBottom = static_cast<int16_t>(bottom);
  return true;
}

void CloseFramedWindow() {
  if (FramedTop) TakeTopEntry();
  if (FramedTop) TakeTopEntry();
}

void SaveTextState(TextState& state) {
  crt::TextWindow w = crt::GetWindow();
  state.min_col = static_cast<uint8_t>(w.left - 1);
  state.min_row = static_cast<uint8_t>(w.top - 1);
  state.max_col = static_cast<uint8_t>(w.right - 1);
  state.max_row = static_cast<uint8_t>(w.bottom - 1);
  // A cursor that another layer left outside the window gives a position of
  // 0 or less here; as a signed byte it still comes back to the same cell.
  state.cursor_col = static_cast<uint8_t>(crt::WhereX());
  state.cursor_row = static_cast<uint8_t>(crt::WhereY());
  state.attr = crt::TextAttr();
}

void RestoreTextState(const TextState& state) {
  crt::TextWindow w{state.min_col + 1, state.min_row + 1, state.max_col + 1, state.max_row + 1};
  crt::SetWindow(w);
  Screen().SetCursor(w.top + static_cast<int8_t>(state.cursor_row) - 1,
                     w.left + static_cast<int8_t>(state.cursor_col) - 1);
  crt::SetTextAttr(state.attr);
}

void FrameTextWindow(std::string_view title, const FrameSet& frame_set, uint8_t title_attr,
                     uint8_t frame_attr) {
  crt::TextWindow w = crt::GetWindow();
  int width = Width(w);
  int height = Height(w);
  // The window shrinks even when there was nothing to draw, so that
  // UnframeTextWindow always undoes it.
  crt::SetWindow({w.left + 1, w.top + 1, w.right - 1, w.bottom - 1});
  if (width == 0 || height == 0) return;
  ScreenMemory& s = Screen();
  auto put = [&](int column, int row, FramePart part) {
    s.Put(w.top + row - 1, w.left + column - 1, frame_set[part], frame_attr);
  };
  put(1, 1, kTopLeft);
  for (int x = 2; x < width; ++x) put(x, 1, kTop);
  put(width, 1, kTopRight);

  title =
      title.substr(0, std::min(kTitleCapacity, static_cast<std::size_t>(std::max(0, width - 2))));
  int start = (width - static_cast<int>(title.size())) / 2 + 1;
  for (std::size_t i = 0; i < title.size(); ++i) {
    s.Put(w.top, w.left + start - 1 + static_cast<int>(i), static_cast<uint8_t>(title[i]),
          title_attr);
  }

  for (int y = 2; y < height; ++y) {
    put(1, y, kLeft);
    put(width, y, kRight);
  }
  put(1, height, kBottomLeft);
  for (int x = 2; x < width; ++x) put(x, height, kBottom);
  put(width, height, kBottomRight);
}

void UnframeTextWindow() {
  crt::TextWindow w = crt::GetWindow();
  crt::TextWindow grown{w.left - 1, w.top - 1, w.right + 1, w.bottom + 1};
  if (!BoxOnScreen(grown.left, grown.top, grown.right, grown.bottom)) return;
  crt::SetWindow(grown);
}

void WriteInWindow(int column, int row, std::string_view text, uint8_t attr) {
  PutRun(column, row, text.size(), attr,
         [&](std::size_t i) { return static_cast<uint8_t>(text[i]); });
}

void FillInWindow(int column, int row, uint8_t count, uint8_t ch, uint8_t attr) {
  PutRun(column, row, count, attr, [ch](std::size_t) { return ch; });
}

void FillTextWindow(uint8_t ch, uint8_t attr) {
  crt::TextWindow w = crt::GetWindow();
  for (int y = w.top; y <= w.bottom; ++y) {
    for (int x = w.left; x <= w.right; ++x) Screen().Put(y, x, ch, attr);
  }
}

void SaveWindowArea(std::vector<uint8_t>& buffer) {
  crt::TextWindow w = crt::GetWindow();
  buffer.clear();
  buffer.reserve(static_cast<std::size_t>(WindowAreaBytes()));
  for (int y = w.top; y <= w.bottom; ++y) {
    for (int x = w.left; x <= w.right; ++x) {
      buffer.push_back(Screen().Char(y, x));
      buffer.push_back(Screen().Attr(y, x));
    }
  }
}

void RestoreWindowArea(const std::vector<uint8_t>& buffer) {
  crt::TextWindow w = crt::GetWindow();
  std::size_t i = 0;
  for (int y = w.top; y <= w.bottom; ++y) {
    for (int x = w.left; x <= w.right; ++x) {
      if (i + 1 >= buffer.size()) return;
      Screen().Put(y, x, buffer[i], buffer[i + 1]);
      i += 2;
    }
  }
}

int WindowAreaBytes() {
  crt::TextWindow w = crt::GetWindow();
  return Width(w) * Height(w) * 2;
}

}  // namespace bwq::shell
