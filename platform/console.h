// Console text: the current text window, the cursor in it, the current text
// attribute, writes that wrap and scroll inside the window, typed-line input
// and the console's key and pause calls.
//
// Coordinates of Window are 1-based screen columns and rows; GotoXY, WhereX
// and WhereY are 1-based inside the window. The cursor is the screen
// memory's cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bwq::crt {

struct TextWindow {
  int left = 1;
  int top = 1;
  int right = 80;
  int bottom = 25;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool operator==(const TextWindow&) const = default;
};

// Whole screen, attribute 7 (light grey on black), cursor top left.
void Reset();

// A window that starts before column 1 or row 1, ends past the screen or is
// empty is refused (the current one stays). The cursor goes to its top left.
void Window(int left, int top, int right, int bottom);
TextWindow GetWindow();
// Makes w current without moving the cursor (w must be valid).
void SetWindow(const TextWindow& w);

uint8_t TextAttr();
void SetTextAttr(uint8_t attr);
// 0-15, 16-31 blinking (bit 7 of the attribute).
void TextColor(int color);
// 0-7.
void TextBackground(int color);

// A position outside the window is ignored.
void GotoXY(int x, int y);
int WhereX();
int WhereY();

// Writes at the cursor in the current attribute. CR moves to column 1, LF one
// line down, BS one column left, BEL beeps; at the window's right edge the
// text wraps, below its bottom the window scrolls up a line.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
void ClrScr();  // the window in the current attribute, cursor top left
void ClrEol();  // from the cursor to the window's right edge

// A typed line: echoed at the cursor, Backspace edits, Enter ends it (and
// moves to the next line). At most max characters are taken.
std::string ReadLn(std::size_t max = 255);
// ReadLn that Esc leaves too: nothing then, and the cursor stays where the
// echo left it (no line end), for the caller to draw its screen again.
std::optional<std::string> ReadLnOrEsc(std::size_t max = 255);
// A whole number from the typed lines: empty lines are passed over, and an
// answer that is not a whole number (or does not fit) asks again.
long ReadNumber();
// Parses a whole number as ReadNumber takes it (blanks around allowed).
std::optional<long> ParseNumber(std::string_view text);
// The first character of a typed line; Enter alone gives '\r'.
char ReadChar();

// One key byte, as DOS reads keys: an extended key gives 0 here and its
// scan code at the next call (KeyPressed is true in between).
int ReadKey();
bool KeyPressed();
void Delay(int ms);
void Beep();

}  // namespace bwq::crt
