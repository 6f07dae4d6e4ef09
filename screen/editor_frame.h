// The screen that the two data-file editors share: the backdrop and main
// window, the boxed header, the item lines with the command prompt, the help
// window, and the keys and answers of their command loops.
//
// Positions are inside column and row of the top window, counted from 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bwq::editor {

// Key codes of NextCommandKey: a character folded to upper case, or an
// extended key as kExtended + its scan code.
constexpr int kExtended = 0x100;

// InitWindows, the shaded backdrop over the whole screen, and the exploding
// main window (rows 2-22, columns 5-77) with its two frame titles: top_title
// centred on the top line, bottom_title at the left of the bottom line.
void OpenEditorScreen(std::string_view top_title, uint8_t top_attr, std::string_view bottom_title,
                      uint8_t bottom_attr);

// Clears the main window's inside and draws the header at rows 2 to 7 in
// yellow: a box whose inner width is the length of title, holding title and
// credit (which must be as long as title), the version line and a rule. The
// main window's own colour is current again afterwards. The editors call it
// at the start of every pass of their command loops: an answer that reached
// the window's last row has scrolled the inside, header included, and a
// wrapped answer leaves text in rows and columns the item lines do not
// write. On the terminal only the cells that changed are sent.
void DrawEditorHeader(std::string_view title, std::string_view credit);

// Writes text at inside column 2 of row and clears the rest of the row; the
// cursor stays right behind the text.
void WriteItemLine(int row, std::string_view text);

// Waits for one key and gives it folded to upper case; an extended key
// (0 then its scan code) comes back as kExtended + scan code.
int NextCommandKey();
// Waits for one key press and consumes it, both bytes of an extended key.
void WaitForKeyPress();

// A typed answer of up to 255 characters.
std::string ReadAnswer();
// Yes when the answer starts with Y or y.
bool IsYes(std::string_view answer);

// The help window over the main window: title on its top frame line,
// blank_lines empty lines, the lines, then the light-cyan press-a-key line;
// waits for one key press and closes.
void ShowHelpScreen(std::string_view title, int blank_lines,
                    std::span<const std::string_view> lines);

// End the program with code after writing first and second at the cursor,
// side by side (one line) or one below the other (two lines). The terminal
// leaves the program's screen when it ends, so the text is also the end's
// report, printed on the normal screen after it.
[[noreturn]] void HaltWithLine(int code, std::string_view first, std::string_view second);
[[noreturn]] void HaltWithLines(int code, std::string_view first, std::string_view second);

// Closes the main window and clears the screen in black.
void CloseEditorScreen();

}  // namespace bwq::editor
