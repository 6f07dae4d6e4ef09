// QuenMenu: the editor of BWQuen.Mnu, the fifteen programs of the sysop's
// own menu.
#pragma once

#include <string_view>

namespace bwq::menuedit {

// The file in the current directory, by its DOS name.
constexpr std::string_view kMenuFileName = "bwquen.mnu";
// Items the file may hold; adding one more is refused.
constexpr long kItemLimit = 15;

// Runs the editor on the installed device in the current directory: creates
// the default file when none exists, then edits it until Q or Esc. Returns
// after a normal end; every other end is a ProgramEnd (Halt, RunError).
void RunMenuEditor();

}  // namespace bwq::menuedit
