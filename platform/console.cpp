/*
 * Keeps one text window and one attribute for the whole program and draws through them into the
 * screen memory, whose cursor it shares instead of keeping its own. Output goes through Write,
 * which wraps and scrolls inside the window. Typed lines come from ReadLine, which echoes through
 * Write, and the number and character readers build on it. Reset should precede other use, because
 * until then the window is the default 80 by 25 whatever the screen's real row count.
 */
#include "platform/console.h"

#include <charconv>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"

namespace bwq::crt {

namespace {

struct ConsoleState {
  TextWindow window;
  uint8_t attr = 7;
};

// Built at the first call, so the state is ready even for code that runs during static
// initialisation.
ConsoleState& State() {
  static ConsoleState state;
  return state;
}

// Moves the window's rows up by one, characters and attributes together. Going from the top down
// matters: each row is read before it is overwritten. In a window of one row the copy loop does
// not run and the row is only blanked.
void ScrollUp() {
  ScreenMemory& s = Screen();
  const TextWindow& w = State().window;
  for (int row = w.top; row < w.bottom; ++row) {
    for (int col = w.left; col <= w.right; ++col) {
      s.Put(row, col, s.Char(row + 1, col), s.Attr(row + 1, col));
    }
  }
  for (int col = w.left; col <= w.right; ++col) s.Put(w.bottom, col, ' ', State().attr);
}

// Changes only the caller's row; at the bottom the row number stays and the text moves instead.
void LineFeed(int& row) {
  if (row < State().window.bottom) {
    ++row;
  } else {
    ScrollUp();
  }
}

}  // namespace

void Reset() {
  State().window = TextWindow{1, 1, ScreenMemory::kCols, Screen().Rows()};
  State().attr = 7;
  Screen().SetCursor(1, 1);
}

void Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > ScreenMemory::kCols || bottom > Screen().Rows() ||
      left > right || top > bottom) {
    return;
  }
  State().window = TextWindow{left, top, right, bottom};
  Screen().SetCursor(top, left);
}

TextWindow GetWindow() {
  return State().window;
}

void SetWindow(const TextWindow& w) {
  State().window = w;
}

uint8_t TextAttr() {
  return State().attr;
}
void SetTextAttr(uint8_t attr) {
  State().attr = attr;
}

void TextColor(int color) {
  uint8_t& a = State().attr;
  // Colour 20 (0x14) on attribute 0x17 keeps background 0x10, takes foreground 4 and turns bit 4
  // into bit 7, giving 0x94.
  a = static_cast<uint8_t>((a & 0x70) | (color & 0x0F) | ((color & 0x10) ? 0x80 : 0));
}

void TextBackground(int color) {
  uint8_t& a = State().attr;
  // Keeps the blink bit and the foreground; only three bits of the colour count, so 9 acts as 1.
  a = static_cast<uint8_t>((a & 0x8F) | ((color & 0x07) << 4));
}

void GotoXY(int x, int y) {
  const TextWindow& w = State().window;
  if (x < 1 || y < 1 || x > w.Width() || y > w.Height()) return;
  // In a window whose left edge is column 30, x = 1 is screen column 30, hence the minus one.
  Screen().SetCursor(w.top + y - 1, w.left + x - 1);
}

int WhereX() {
  return Screen().CursorCol() - State().window.left + 1;
}
int WhereY() {
  return Screen().CursorRow() - State().window.top + 1;
}

// Works on local copies of row and column and stores the cursor once at the end, so it must not be
// moved by anything else during the loop.
void Write(std::string_view text) {
  ScreenMemory& s = Screen();
  const TextWindow& w = State().window;
  int row = s.CursorRow();
  int col = s.CursorCol();
  // A cursor left outside the window (another layer moved it) restarts inside.
  if (row < w.top || row > w.bottom) row = w.top;
  if (col < w.left || col > w.right) col = w.left;
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    switch (b) {
      case 13:
        col = w.left;
        break;
      case 10:
        LineFeed(row);
        break;
      case 8:
        if (col > w.left) --col;
        break;
      case 7:
        host::Bell();
        break;
      default:
        s.Put(row, col, b, State().attr);
        // The wrap happens as soon as the last column is filled, not at the next character, so
        // filling the bottom right cell scrolls the window at once.
        if (++col > w.right) {
          col = w.left;
          LineFeed(row);
        }
        break;
    }
  }
  s.SetCursor(row, col);
}

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void ClrScr() {
  ScreenMemory& s = Screen();
  const TextWindow& w = State().window;
  if (w.left == 1 && w.right == ScreenMemory::kCols) {
    // Rows of the whole width follow each other in the memory: one run.
    s.PutLinearRun(w.top, 1, w.Height() * ScreenMemory::kCols, ' ', State().attr);
  } else {
    for (int row = w.top; row <= w.bottom; ++row) {
      s.PutRun(row, w.left, w.Width(), ' ', State().attr);
    }
  }
  s.SetCursor(w.top, w.left);
}

void ClrEol() {
  ScreenMemory& s = Screen();
  // The count includes the cursor's own cell: column 75 with right edge 80 clears six cells.
  s.PutRun(s.CursorRow(), s.CursorCol(), State().window.right - s.CursorCol() + 1, ' ',
           State().attr);
}

namespace {

std::optional<std::string> ReadLine(std::size_t max, bool esc_leaves) {
  // The terminal's own selecting and pasting work while an answer is typed.
  host::MouseHeldOff mouse_off;
  // The line being typed stays in view on a terminal a row short.
  struct Typing {
    // Initialised before the constructor body sets the flag, so it holds the earlier value, which
    // the destructor restores on every way out, exceptions included.
    bool before = Screen().Typing();
    Typing() { Screen().SetTyping(true); }
    ~Typing() { Screen().SetTyping(before); }
  } typing;
  std::string line;
  for (;;) {
    const Key key = host::ReadKey();
    if (key.IsExtended()) continue;  // no meaning in a typed line
    const int k = key.Char();
    if (k == key::kEnter) break;
    if (k == key::kEsc && esc_leaves) return std::nullopt;
    if (k == key::kBackspace || k == 127) {
      if (!line.empty()) {
        line.pop_back();
        ScreenMemory& s = Screen();
        const TextWindow& w = State().window;
        // Write's backspace stops at the left edge and cannot undo a wrap, so this case blanks the
        // last cell of the row above directly.
        if (s.CursorCol() == w.left && s.CursorRow() > w.top) {
          // The character went to the end of the row above when the echo
          // wrapped.
          s.Put(s.CursorRow() - 1, w.right, ' ', State().attr);
          s.SetCursor(s.CursorRow() - 1, w.right);
        } else {
          Write("\b \b");
        }
      }
      continue;
    }
    if (k < 32) continue;
    // A full line drops further characters without echo, but Backspace and Enter still work.
    if (line.size() >= max) continue;
    line += static_cast<char>(k);
    Write(std::string_view(&line.back(), 1));
  }
  WriteLn();
  return line;
}

}  // namespace

std::string ReadLn(std::size_t max) {
  // Dereferencing is valid because ReadLine returns nothing only when Esc may leave.
  return *ReadLine(max, false);
}

std::optional<std::string> ReadLnOrEsc(std::size_t max) {
  return ReadLine(max, true);
}

std::optional<long> ParseNumber(std::string_view text) {
  std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return std::nullopt;
  std::size_t e = text.find_last_not_of(" \t");
  text = text.substr(b, e - b + 1);
  // std::from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer must reach the end of the text, which refuses "12x"; a value too large for
  // long arrives as an error code.
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

long ReadNumber() {
  for (;;) {
    std::string line = ReadLn();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (auto n = ParseNumber(line)) return *n;
  }
}

char ReadChar() {
  std::string line = ReadLn();
  return line.empty() ? '\r' : line.front();
}

int ReadKey() {
  return host::ReadKeyByte();
}
bool KeyPressed() {
  return host::ScanPending() || host::KeyPressed();
}
void Delay(int ms) {
  host::Delay(ms);
}
void Beep() {
  host::Bell();
}

}  // namespace bwq::crt
