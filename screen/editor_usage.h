// The usage text of the two data-file editors (their --help).
#pragma once

#include <string>
#include <string_view>

namespace bwq::editor {

// The usage text of one of the two data-file editors: what it does, then
// the options and environment both share, then where its manual is.
std::string EditorUsage(std::string_view what_it_does, std::string_view name);

}  // namespace bwq::editor
