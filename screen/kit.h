// The window kit shared by the three programs: a stack of framed, shadowed
// windows on the text screen, direct writes, and the bar and pull-down menus.
//
// Positions are 1-based screen rows and columns. Kit writes go straight to
// screen memory, unclipped, and leave the cursor alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bwq {

// (fg and 15) + 16 * (bg and 7) + 128 when fg has bit 4 (blink).
constexpr uint8_t MakeAttr(int fg, int bg) {
  return static_cast<uint8_t>((fg & 15) + 16 * (bg & 7) + ((fg & 16) ? 128 : 0));
}

// Busy rounds a step of an exploding window pauses; InitWindows sets 500.
extern int ExplodeDelay;

// Once at start: window 0 is the whole screen with the console's current
// attribute and cursor; the stack is emptied; ExplodeDelay := 500.
void InitWindows();

// Frame styles: 1 single, 2 double, 3 double top/bottom with single sides,
// 4 single top/bottom with double sides, 5 full block, 6 light shade,
// 7 medium shade, 14 double with tee upper corners.
// Shadow: 0 none; 2 the box moved one row down and two columns right, less
// the box, recoloured to shadow_attr. Explode 1: grows from the centre.
// Saves the screen under box and shadow; text output then goes to the inside
// in text_attr with the cursor at its top left. At most 30 windows open; a
// 31st is refused (nothing drawn, false).
bool OpenWindow(int row, int col, int height, int width, uint8_t text_attr, uint8_t frame_attr,
                int style, uint8_t shadow_attr, int shadow, int explode);
// Restores the top window's saved screen and pops it; the text window,
// attribute and cursor of the window below come back. No-op at window 0.
void CloseWindow();
// Number of windows open above window 0.
int OpenWindowCount();

// Draws a frame (and shadow) only, with OpenWindow's arguments.
void DrawFrame(int row, int col, int height, int width, uint8_t text_attr, uint8_t frame_attr,
               int style, uint8_t shadow_attr, int shadow, int explode);

// Places 1/2/3 on the top frame line, 4/5/6 on the bottom one; left (from
// the left corner + 2), centre (col + width div 2 - length div 2), right
// (ending at the right corner - 2).
void FrameTitle(int place, uint8_t attr, std::string_view text);

// On the top window's box row + row (0 = frame line), at box col + col or
// centred as FrameTitle's centre, in its text attribute.
void WriteAt(int row, int col, std::string_view text);
void WriteCentred(int row, std::string_view text);

void WriteDirect(int row, int col, std::string_view text, uint8_t attr);
void FillBlock(int row, int col, int rows, int cols, uint8_t ch, uint8_t attr);

void CursorOff();
void CursorOn();

// Geometry of the top window (window 0: the whole screen, style 0).
struct WindowBox {
  int row = 1, col = 1, height = 25, width = 80;
  uint8_t text_attr = 7, frame_attr = 7;
  int style = 0;
};
WindowBox TopWindow();

// The description of one menu for BarMenu and PullDownMenu.
struct MenuDef {
  std::array<std::string, 15> Items;
  std::string Flags;
  int16_t Count = 0;
  int16_t Last = 0;
  int16_t Current = 0;
  uint16_t SelAttr = 0;
  uint16_t HotAttr = 0;
  // One field read two ways: by BarMenu as the columns before the first item
  // and between items, by PullDownMenu as the attribute of disabled items.
  uint16_t GapOrOffAttr = 0;
  // One field read two ways: by BarMenu as the bar's row counted from the
  // window's top frame row, by PullDownMenu as the highlight style 1 to 3.
  uint16_t BarRowOrSelStyle = 0;
  bool HotKeys = false;

  uint16_t& Gap() { return GapOrOffAttr; }
  uint16_t Gap() const { return GapOrOffAttr; }
  uint16_t& OffAttr() { return GapOrOffAttr; }
  uint16_t OffAttr() const { return GapOrOffAttr; }
  uint16_t& BarRow() { return BarRowOrSelStyle; }
  uint16_t BarRow() const { return BarRowOrSelStyle; }
  uint16_t& SelStyle() { return BarRowOrSelStyle; }
  uint16_t SelStyle() const { return BarRowOrSelStyle; }
};

// Run in the top window; the choice is left in m.Current, 0 for none.
void BarMenu(MenuDef& m);
void PullDownMenu(MenuDef& m);

}  // namespace bwq
