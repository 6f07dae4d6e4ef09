// Lines of a DOS text file as the pager shows them and as they are printed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bwq {

// A line as it shows on screen: tabs to every 8th column, every other byte
// its own glyph. Columns first .. first + width - 1 (0-based), padded with
// blanks.
std::string ShownColumns(std::string_view line, int first, int width);
// The number of columns a line takes on screen.
int ShownWidth(std::string_view line);
// The screen column (0-based) where the byte at index of line shows.
int ShownColumnOf(std::string_view line, std::size_t index);

// A line as printed text: UTF-8, tabs and form feeds kept, every other
// control byte its glyph.
std::string LineAsUtf8(std::string_view line);

}  // namespace bwq
