// The emulated text screen: the one truth of what is shown.
//
// Two bytes a cell (code page 437 character, then attribute), 80 columns, 25
// rows (43 or 50 in the tall mode), laid out exactly as the colour adapter's
// memory so that code written against offsets ((row-1)*160 + (col-1)*2) works
// unchanged. Anything may write cells; a display back end presents them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bwq {

class ScreenMemory {
 public:
  static constexpr int kCols = 80;
  static constexpr int kLayoutRows = 25;  // every screen layout uses the top 25 rows

  explicit ScreenMemory(int rows = kLayoutRows);

  int Rows() const { return rows_; }
  int Cols() const { return kCols; }
  // Changes the number of rows (25, 43 or 50); the contents are blanked.
  void SetRows(int rows);

  // 1-based row and column. Positions off the screen read as a blank in
  // attribute 7 and are never written.
  uint8_t Char(int row, int col) const;
  uint8_t Attr(int row, int col) const;
  void Put(int row, int col, uint8_t ch, uint8_t attr);
  void PutChar(int row, int col, uint8_t ch);
  void PutAttr(int row, int col, uint8_t attr);
  // Puts ch in attr into count cells of a row from col on, as Put would
  // one after another: those off the screen are left out.
  void PutRun(int row, int col, int count, uint8_t ch, uint8_t attr);
  // The same for the attributes alone, as PutAttr one after another.
  void PutAttrRun(int row, int col, int count, uint8_t attr);
  // The same in the adapter's memory order, as direct writes address it:
  // past a row's end the next row's start; only the memory's ends clip.
  void PutLinearRun(int row, int col, int count, uint8_t ch, uint8_t attr);
  // The bytes of text in attr from cell (row, col) on, in that order too.
  void PutLinearText(int row, int col, std::string_view text, uint8_t attr);
  bool OnScreen(int row, int col) const {
    return row >= 1 && row <= rows_ && col >= 1 && col <= kCols;
  }

  // Raw access as the adapter's memory: Size() bytes, cell (r,c) at
  // ((r-1)*80 + (c-1))*2. Writers through Data() must call Touch().
  uint8_t* Data() { return bytes_.data(); }
  const uint8_t* Data() const { return bytes_.data(); }
  std::size_t Size() const { return bytes_.size(); }
  void Touch() { ++generation_; }

  // Fills the whole screen with ch in attr.
  void Clear(uint8_t ch = ' ', uint8_t attr = 7);

  // Hardware cursor, 1-based screen position.
  int CursorRow() const { return cursor_row_; }
  int CursorCol() const { return cursor_col_; }
  void SetCursor(int row, int col);
  bool CursorVisible() const { return cursor_visible_; }
  void SetCursorVisible(bool visible);

  // The rows of the window the user works in (the window kit's top window):
  // a display with fewer rows than the screen keeps them in view as far as
  // it can. The whole layout unless told.
  int FocusTop() const { return focus_top_; }
  int FocusBottom() const { return focus_bottom_; }
  void SetFocusRows(int top, int bottom);
  // While an answer is typed the cursor's place counts as shown to that
  // display, even where the cursor itself is hidden.
  bool Typing() const { return typing_; }
  void SetTyping(bool typing) { typing_ = typing; }
  // Rows such a display must show while they are held: a message the user
  // must read (a note, a line that waits for a key). Held by count, so two
  // holders of one row do not free it for each other. The highest and the
  // lowest held row, 0 while none is.
  void HoldRow(int row);
  void ReleaseRow(int row);
  int HeldTop() const;
  int HeldBottom() const;

  // The BIOS video-mode byte: 3 colour, 7 monochrome.
  uint8_t VideoMode() const { return video_mode_; }
  void SetVideoMode(uint8_t mode) {
    video_mode_ = mode;
    Touch();
  }

  // Increases with every change, so a back end can tell whether to present.
  uint64_t Generation() const { return generation_; }

 private:
  int rows_;
  std::vector<uint8_t> bytes_;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = true;
  int focus_top_ = 1, focus_bottom_ = kLayoutRows;
  bool typing_ = false;
  std::vector<int> held_rows_;  // one entry a hold
  uint8_t video_mode_ = 3;
  uint64_t generation_ = 0;
};

// The screen of this program.
ScreenMemory& Screen();

}  // namespace bwq
