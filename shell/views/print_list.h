// Printing a list of lines through the printer channel, cancelled with Esc.
#pragma once

#include <functional>
#include <string>

namespace bwq::shell::views {

// Gives the next line to print (without its line end), false at the end.
using LineSource = std::function<bool(std::string& line)>;

struct PrintOutcome {
  long lines = 0;          // the lines the printer took whole
  bool cancelled = false;  // stopped with Esc
  std::string failure;     // why printing failed or never began; "" when not
};

// Prints the lines through the printer channel that the settings file
// chose ([printer]). Esc stops it, seen within a tenth of a second however
// slowly the printer takes the text; other keys typed meanwhile are
// dropped. Tests put their own printer in with SetListPrinter.
PrintOutcome PrintLines(const LineSource& next);

// The outcome for the status line: printed (then printed is said), the
// lines printed before Esc or before the printer failed, and why it failed.
std::string PrintReport(const PrintOutcome& outcome, const std::string& printed);

using ListPrinter = std::function<PrintOutcome(const LineSource& next)>;
// nullptr: the printer channel again.
void SetListPrinter(ListPrinter printer);

}  // namespace bwq::shell::views
