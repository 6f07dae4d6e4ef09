// Text rows of the data-file views inside the console's current window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bwq::shell::views {

// Writes text at row of the window, cut to (or padded to) the window's
// width, straight into its cells so the console never wraps or scrolls.
void WriteRow(int row, std::string text);
// Writes text from row on, broken at blanks into lines that fit the window
// with indent blanks before each; returns the row under its last line.
int WriteWrapped(int row, std::string_view text, int indent = 0);
// Writes prompt at row and reads a typed answer there (cursor shown while
// typing); trailing blanks dropped. Nothing for Esc, the row then blank.
std::optional<std::string> AskRow(int row, std::string_view prompt);
// The moves of a list: Up and Down one line, PgUp and PgDn a page, Home and
// End to the first line and to last. Moves position for k (a key as
// editor::NextCommandKey gives it) and says whether k was one of them; the
// caller keeps the position within its list.
bool MoveInList(int k, long page, long last, long& position);
// A notice at row 2 with the press-any-key line under it; waits for a key.
void ShowNotice(const std::string& text);

}  // namespace bwq::shell::views
