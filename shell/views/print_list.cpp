#include "shell/views/print_list.h"

#include "platform/printer.h"

namespace bwq::shell::views {
namespace {

// How long a printer that takes nothing is given before printing stops.
constexpr int kStallMs = 1000;
constexpr int kStallRounds = 30;

ListPrinter& Installed() {
  static ListPrinter printer;
  return printer;
}

}  // namespace

void SetListPrinter(ListPrinter printer) {
  Installed() = std::move(printer);
}

std::string PrintLines(const LineSource& next) {
  if (Installed()) return Installed()(next);
  const printer::Target target = printer::Configured();
  if (target.kind == printer::Target::Kind::kNone) {
    return "no printer is set up ([printer] in BWQuen.ini)";
  }
  printer::Job job;
  if (std::string failure = job.Start(target); !failure.empty()) return failure;
  // A printer device gets DOS line ends and a form feed at the end.
  const std::string_view line_end = target.Raw() ? "\r\n" : "\n";
  std::string line;
  bool more = true;
  while (more) {
    more = next(line);
    std::string out = more ? line + std::string(line_end) : (target.Raw() ? "\f" : "");
    std::string_view rest = out;
    int stalled = 0;
    while (!rest.empty()) {
      long taken = job.Write(rest, kStallMs);
      if (taken < 0) return job.Failure();
      if (taken == 0 && ++stalled >= kStallRounds) {
        job.Cancel();
        return "the printer takes nothing";
      }
      rest.remove_prefix(static_cast<std::size_t>(taken));
    }
  }
  return job.Finish();
}

}  // namespace bwq::shell::views
