// The layouts of the board's data files that the settings file gave, by
// section name ("users", "fileareas", ...).
#pragma once

#include <string_view>

#include "common/layout.h"

namespace bwq::shell::views {

// The sections the entries of "BW Views" read.
inline constexpr std::string_view kLayoutSections[] = {
    "users",      "fileareas", "conferences",  "nodedata",
    "systemdata", "events",    "userpointers", "messageinfo",
};

// The layout of a section, or nullptr when the settings file gave none.
const layout::Layout* FindLayout(std::string_view section);
// Puts a layout in (replacing the one of its section); pointers that
// FindLayout gave to other sections stay good.
void SetLayout(layout::Layout layout);
void ClearLayouts();

// Registers the layout sections with the settings file: each section's
// settings go through a layout parser, whose mistakes are reported with
// their lines; a section without mistakes becomes the entry's layout.
void RegisterLayoutSettings();

}  // namespace bwq::shell::views
