// Printing a list of lines through the printer channel.
#pragma once

#include <functional>
#include <string>

namespace bwq::shell::views {

// Gives the next line to print (without its line end), false at the end.
using LineSource = std::function<bool(std::string& line)>;

// Prints the lines through the printer channel that the settings file
// chose ([printer]); "" when printed, else why not. Tests put their own
// printer in with SetListPrinter.
std::string PrintLines(const LineSource& next);

using ListPrinter = std::function<std::string(const LineSource& next)>;
// nullptr: the printer channel again.
void SetListPrinter(ListPrinter printer);

}  // namespace bwq::shell::views
