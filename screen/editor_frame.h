// The screen that the two data-file editors share: the backdrop and main
// window, the boxed header, the item lines with the command prompt, the help
// window, and the keys and answers of their command loops.
//
// Positions are inside column and row of the top window, counted from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/files.h"
#include "platform/dos/locks.h"
#include "platform/keys.h"

namespace bwq::editor {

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

// Waits for one key and gives its Key::Code, a character folded to upper
// case.
int NextCommandKey();
// A key's code as NextCommandKey gives it.
int CommandKeyOf(Key key);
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

// Takes the lock of record p of file, waiting until it is free. While
// another editor holds it, the row under the main window says so ("what is
// in use by another node - waiting N s, Esc gives up"); Esc gives the wait
// up: kLockViolation, and the caller writes nothing.
int LockRecord(dos::RangeLock& lock, const dos::RecordFile& file, long p, std::string what);

// Closes the main window and clears the screen in black.
void CloseEditorScreen();

// Ends the program with runtime error err at place unless err is 0.
void CheckIo(int err, const std::string& place);

// Exit code of an editor whose data file was removed or replaced by another
// while it was being edited (no DOS error number, and not the 1 of a file
// that cannot be opened or closed).
constexpr int kDataFileGoneExit = 74;

// Before a record is written: ends the program with kDataFileGoneExit and
// the report "NAME was removed while being edited" (or "replaced") when the
// open file is no longer the one under its name. The change is not written:
// it would go to a file nobody reads.
void CheckStillInPlace(const dos::RecordFile& file);

// An editor's data file: its DOS name and record size, the name its
// messages give it ("Bwquen.Cfg"), the place a failed create is reported at,
// and what a new file is filled with.
struct DataFile {
  std::string_view dos_name;
  std::size_t record_size = 0;
  std::string_view shown_name;
  std::string_view create_place;
  // Writes the default records into the file just created.
  std::function<void(dos::RecordFile&)> write_defaults;
};

// An editor's session on its data file. Only a name that is not there at
// all gets the default file: one that exists but cannot be opened is
// reported as not found instead of being overwritten. Then file is opened,
// edit runs, and file is closed; each failure ends the program with its
// message.
void EditDataFile(dos::RecordFile& file, const DataFile& data, const std::function<void()>& edit);

}  // namespace bwq::editor
