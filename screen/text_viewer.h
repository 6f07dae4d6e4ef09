// A pager for DOS text files inside the top window, in its text colours:
// Up/Down (the mouse wheel three lines a step), PgUp/PgDn and Space,
// Home/End, Left/Right sideways; F5 or / finds a text without regard to
// case (round the end), F6 or n the next place;
// F1 shows the keys; Esc returns. The position (the top line's number, or
// how far the page reaches, in percent of the bytes, where the number is not
// known) shows at the right of the bottom frame line, clear of the frame's
// title and hint. At the end of a file that grows, the new lines show within
// a second; waiting anywhere else wakes for keys only. A file removed while
// it is shown stays readable, and the position field says "file removed"
// (or "file replaced" until the end of the old text is reached and the new
// file is followed, as when a log is moved aside and begun afresh). A file
// that can no longer be read ends the view with a message and its reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bwq {

struct ViewerOptions {
  bool start_at_end = false;  // a log: its newest lines are at the end
  std::string name;           // the file's name, for messages
};

// Shows the file at host_path until Esc; an empty or unreadable file gets a
// message with its reason and a key press instead. The inside of the window
// is left cleared.
void ViewTextFile(const std::string& host_path, const ViewerOptions& options);

}  // namespace bwq
