// The two arguments every program answers without taking the screen or
// touching a file: --help, the program's usage text, and --version.
#pragma once

#include <optional>
#include <string_view>

namespace bwq {

// When the first argument (the only one the programs look at) is --help or
// --version, writes the usage text or the version line ("<name> (BWQuen)
// <version>") to standard output and gives the exit code: 0, or 1 when
// standard output could not be written (then said on standard error).
// Gives nothing for any other command line: the program runs as usual.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view name,
                                       std::string_view usage);

}  // namespace bwq
