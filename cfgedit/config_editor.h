// QuenCfg: the editor of BWQuen.CFG, the directories of the bulletin board
// and of the shell, and the sysop's name.
#pragma once

#include <string_view>

namespace bwq::cfgedit {

// The file in the current directory, by its DOS name.
constexpr std::string_view kConfigFileName = "bwquen.CFG";

// Runs the editor on the installed device in the current directory: creates
// the default file when none exists, then edits its one record until Q or
// Esc. Returns after a normal end; every other end is a ProgramEnd (Halt,
// RunError).
void RunConfigEditor();

}  // namespace bwq::cfgedit
