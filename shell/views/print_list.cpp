#include "shell/views/print_list.h"

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/printer.h"

namespace bwq::shell::views {
namespace {

// The printer is given the text in pieces of about this size, and waited
// for at most kWriteWaitMs at a time, so Esc is looked at often enough.
constexpr std::size_t kPiece = 4096;
constexpr int kWriteWaitMs = 50;
// How long a printer that takes nothing is given before printing stops.
constexpr int kStallRounds = 30000 / kWriteWaitMs;

ListPrinter& Installed() {
  static ListPrinter printer;
  return printer;
}

std::string Lines(long n) {
  return std::to_string(n) + (n == 1 ? " line" : " lines");
}

enum class Sent { kAll, kCancelled, kFailed, kStalled };

Sent Send(printer::Job& job, std::string_view bytes) {
  int stalled = 0;
  while (!bytes.empty()) {
    if (host::EscPressed()) return Sent::kCancelled;
    long taken = job.Write(bytes, kWriteWaitMs);
    if (taken < 0) return Sent::kFailed;
    if (taken == 0 && ++stalled >= kStallRounds) return Sent::kStalled;
    if (taken > 0) stalled = 0;
    bytes.remove_prefix(static_cast<std::size_t>(taken));
  }
  return Sent::kAll;
}

}  // namespace

void SetListPrinter(ListPrinter printer) {
  Installed() = std::move(printer);
}

PrintOutcome PrintLines(const LineSource& next) {
  if (Installed()) return Installed()(next);
  PrintOutcome outcome;
  const printer::Target target = printer::Configured();
  if (target.kind == printer::Target::Kind::kNone) {
    outcome.failure = "no printer is set up ([printer] in BWQuen.ini)";
    return outcome;
  }
  printer::Job job;
  if (std::string failure = job.Start(target); !failure.empty()) {
    outcome.failure = failure;
    return outcome;
  }
  // A printer device gets DOS line ends and a form feed at the end.
  const std::string_view line_end = target.Raw() ? "\r\n" : "\n";
  std::string piece, line;
  long in_piece = 0;
  bool more = true;
  while (more) {
    more = next(line);
    if (more) {
      piece += line;
      piece += line_end;
      ++in_piece;
    } else if (target.Raw()) {
      piece += '\f';
    }
    if (piece.size() < kPiece && more) continue;
    switch (Send(job, piece)) {
      case Sent::kAll:
        break;
      case Sent::kCancelled:
        job.Cancel();  // the printer gets the end of its input
        outcome.cancelled = true;
        return outcome;
      case Sent::kFailed:
        outcome.failure = job.Failure();
        job.Cancel();
        return outcome;
      case Sent::kStalled:
        job.Cancel();
        outcome.failure = "the printer takes nothing";
        return outcome;
    }
    outcome.lines += in_piece;
    in_piece = 0;
    piece.clear();
  }
  outcome.failure = job.Finish(host::EscPressed);
  if (outcome.failure == "cancelled") {
    outcome.failure.clear();
    outcome.cancelled = true;
  }
  return outcome;
}

std::string PrintReport(const PrintOutcome& outcome, const std::string& printed) {
  if (outcome.cancelled) return "Printing cancelled after " + Lines(outcome.lines) + ".";
  if (outcome.failure.empty()) return printed;
  if (outcome.lines == 0) return "Not printed: " + outcome.failure;
  return "Printing failed after " + Lines(outcome.lines) + ": " + outcome.failure;
}

}  // namespace bwq::shell::views
