// Printing lines of text through the printer channel: the one send loop of
// every print path (the lists of the data-file views and the logs), with
// its progress, Esc and a stalled printer.
#pragma once

#include <functional>
#include <string>

#include "platform/printer.h"

namespace bwq::shell::views {

using printer::LineSource;
using printer::PrintOutcome;

// What a print job sends. A command or a file gets each line as UTF-8 text
// ended by a line feed, every control byte but tab and form feed as the
// glyph the screen shows for it, so that nothing in a record or a log acts
// on the printer or on a terminal the printout is shown on; a device gets
// the bytes themselves. A device or a file gets a form feed after the last
// line.
struct PrintText {
  LineSource next;
  long total = 0;  // how many lines next gives, for "N of M"; 0 when not known
  // For a device: the bytes that ended the line just given (a log's own
  // line ends); without it CR LF.
  std::function<std::string()> device_line_end;
  // Why the text could not be read to its end, "" when it could: a job cut
  // short so is stopped, never finished as if it were whole.
  std::function<std::string()> unreadable;
};

// How far printing has got: done of total lines. Called at once, then at
// most ten times a second, and once more at the end.
using PrintProgress = std::function<void(long done, long total)>;

// Sends the text through job, started on target. Esc stops it, seen within
// a tenth of a second however slowly the printer takes the text (other keys
// typed meanwhile are dropped); a printer that takes nothing for 30 seconds
// stops it as failed. A job stopped before its end is cancelled (a command
// never sees the end of its input), a whole one finished.
PrintOutcome SendToPrinter(printer::Job& job, const printer::Target& target, const PrintText& text,
                           const PrintProgress& progress);

// Prints the lines (total of them) through the printer channel that the
// settings file chose ([printer]), the count shown on the status row (the
// current window's last row but one) as it goes; through the printer of the
// host's parts instead where one is installed (HostParts::print_lines).
PrintOutcome PrintLines(const LineSource& next, long total = 0);

// The outcome for the status line: printed (then printed is said), the
// lines printed before Esc or before the printer failed, and why it failed.
std::string PrintReport(const PrintOutcome& outcome, const std::string& printed);
// The same for the status row of the current window: a report too long for
// the row is shown whole (wrapped) in the window first, with a key press,
// and the row gets its first sentence.
std::string ReportOnRow(const PrintOutcome& outcome, const std::string& printed);

}  // namespace bwq::shell::views
