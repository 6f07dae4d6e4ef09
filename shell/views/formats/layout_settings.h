// The layouts of the board's data files that the settings file gave, by
// section name ("users", "fileareas", ...).
#pragma once

#include <span>
#include <string_view>

#include "shell/views/formats/layout.h"

namespace bwq::shell::views {

// The layout of a section, or nullptr when the settings file gave none.
const layout::Layout* FindLayout(std::string_view section);
// Puts a layout in (replacing the one of its section); pointers that
// FindLayout gave to other sections stay good.
void SetLayout(layout::Layout layout);
void ClearLayouts();

// Registers the layout sections with the settings file: each section's
// settings go through a layout parser, whose mistakes are reported with
// their lines; a section without mistakes becomes its layout.
void RegisterLayoutSettings(std::span<const std::string_view> sections);

}  // namespace bwq::shell::views
