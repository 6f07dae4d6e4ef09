// The layout sections of the settings file that the views read.
#pragma once

#include <string_view>

namespace bwq::shell::views {

// The sections the entries of "BW Views" read.
inline constexpr std::string_view kLayoutSections[] = {
    "users",      "fileareas", "conferences",  "nodedata",
    "systemdata", "events",    "userpointers", "messageinfo",
};

}  // namespace bwq::shell::views
