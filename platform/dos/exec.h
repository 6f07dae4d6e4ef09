// Starting a program as DOS's program-execution service does: the shell
// waits for it and gets its screen back afterwards.
#pragma once

#include <string>
#include <string_view>

namespace bwq::dos {

// Runs program with the command tail in the current directory: the terminal
// is handed over for the run and taken back (and repainted) afterwards. A
// program that cannot be started ends the run at once. Gives the program's
// exit code, or -1 when nothing ran; callers of the shell do not look at it.
int Exec(std::string_view program, std::string_view tail);

// The host's directory of the running executable (for finding companions).
std::string OwnExecutableDir();

}  // namespace bwq::dos
