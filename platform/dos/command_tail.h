// The command tail of a started program, taken apart into words as DOS
// programs' start-up code does it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bwq::dos {

// Blanks and tabs separate words; a pair of double quotes groups what is
// between them into the word, blanks included, and the quotes themselves are
// dropped ("" alone is an empty word). An unclosed quote runs to the end of
// the tail. Every other character, backslashes and the host shell's
// metacharacters included, is kept as it is: a tail is data, never a command
// line for a shell.
std::vector<std::string> SplitCommandTail(std::string_view tail);

}  // namespace bwq::dos
