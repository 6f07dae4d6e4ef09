// For a data file the settings file describes no layout of: the notice that
// names the missing section with an example, and a raw view of the file's
// records (offsets, hex and code page 437 text) that helps find the offsets
// of a layout. Neither writes anything.
#pragma once

#include <cstddef>
#include <string_view>

namespace bwq::shell::views {

// Says that section is missing from BWQuen.ini, with a two-line example,
// and offers the raw view (R: a file of the entry's directory picked, the
// record size typed); any other key returns.
void MissingLayout(std::string_view section);

// Shows the records of a file, record_size bytes each after header bytes,
// in the console's current window: PgUp/PgDn the previous and next record,
// Home/End the first and last, Up/Down scroll a long record, F1 its keys,
// Esc returns. F2, F5 and F7 say that they need section's layout.
void RunRawView(std::string_view dos_name, std::size_t record_size, std::size_t header,
                std::string_view section = "users");

}  // namespace bwq::shell::views
