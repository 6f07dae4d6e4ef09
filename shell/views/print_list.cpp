#include "shell/views/print_list.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/host.h"
#include "screen/kit.h"
#include "screen/pause.h"
#include "screen/shown_text.h"
#include "shell/views/view_text.h"

namespace bwq::shell::views {
namespace {

// The printer is given the text in pieces of about this size, and waited
// for at most kWriteWaitMs at a time, so Esc is looked at often enough.
constexpr std::size_t kPiece = 16 * 1024;
constexpr int kWriteWaitMs = 50;
// How long a printer that takes nothing is given before printing stops.
constexpr int kStallRounds = 30000 / kWriteWaitMs;
constexpr int kProgressEveryMs = 100;  // at most ten updates a second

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
  return host::EscPressed() ? Sent::kCancelled : Sent::kAll;
}

// Progress shown at once, then at most ten times a second, and when forced.
class Throttled {
 public:
  explicit Throttled(const PrintProgress& progress) : progress_(progress) {}
  void Show(long done, long total, bool force) {
    if (!progress_) return;
    const int64_t now = host::Time().NowMs();
    if (!force && shown_ && now - last_ms_ < kProgressEveryMs) return;
    shown_ = true;
    last_ms_ = now;
    progress_(done, total);
  }

 private:
  const PrintProgress& progress_;
  bool shown_ = false;
  int64_t last_ms_ = 0;
};

}  // namespace

PrintOutcome SendToPrinter(printer::Job& job, const printer::Target& target, const PrintText& text,
                           const PrintProgress& progress) {
  PrintOutcome outcome;
  Throttled shown(progress);
  shown.Show(0, text.total, true);
  std::string piece, line;
  long in_piece = 0;
  bool more = true;
  while (more) {
    more = text.next(line);
    if (more) {
      if (target.Raw()) {
        piece += line;
        piece += text.device_line_end ? text.device_line_end() : std::string("\r\n");
      } else {
        piece += LineAsUtf8(line);
        piece += '\n';
      }
      ++in_piece;
    }
    std::string unreadable = more || !text.unreadable ? std::string() : text.unreadable();
    if (!more && unreadable.empty() && target.EndsWithFormFeed()) piece += '\f';
    if (piece.size() < kPiece && more) continue;
    Sent sent = unreadable.empty() ? Send(job, piece) : Sent::kFailed;
    if (sent == Sent::kAll) {
      outcome.lines += in_piece;
      in_piece = 0;
      piece.clear();
      shown.Show(outcome.lines, text.total, !more);
      continue;
    }
    // Cut short: the printer must never take the part it has for a whole job.
    if (sent == Sent::kFailed) outcome.failure = unreadable.empty() ? job.Failure() : unreadable;
    if (sent == Sent::kStalled) outcome.failure = "the printer takes nothing";
    outcome.cancelled = sent == Sent::kCancelled;
    job.Cancel();
    shown.Show(outcome.lines, text.total, true);
    return outcome;
  }
  outcome.failure = job.Finish(host::EscPressed);
  if (outcome.failure == "cancelled") {
    outcome.failure.clear();
    outcome.cancelled = true;
  }
  return outcome;
}

PrintOutcome PrintLines(const LineSource& next, long total) {
  // A copy: the printer may install other parts while it runs.
  if (const printer::ListPrinter print = host::Parts().print_lines) return print(next);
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
  const int row = crt::GetWindow().Height() - 1;
  PrintText text;
  text.next = next;
  text.total = total;
  return SendToPrinter(job, target, text, [row](long done, long all) {
    WriteRow(row, " Printing: " + std::to_string(done) +
                      (all > 0 ? " of " + std::to_string(all) : std::string()) +
                      " lines. Esc cancels.");
    host::Flush();
  });
}

std::string PrintReport(const PrintOutcome& outcome, const std::string& printed) {
  if (outcome.cancelled) return "Printing cancelled after " + Lines(outcome.lines) + ".";
  if (outcome.failure.empty()) return printed;
  if (outcome.lines == 0) return "Not printed: " + outcome.failure;
  return "Printing failed after " + Lines(outcome.lines) + ": " + outcome.failure;
}

std::string ReportOnRow(const PrintOutcome& outcome, const std::string& printed) {
  std::string report = PrintReport(outcome, printed);
  // The row's text starts after a blank and leaves the last column free.
  const std::size_t room = static_cast<std::size_t>(std::max(1, crt::GetWindow().Width() - 2));
  if (report.size() <= room) return report;
  ShowMessageAndWait({report});
  const std::size_t colon = report.find(": ");
  return colon == std::string::npos ? report.substr(0, room) : report.substr(0, colon) + ".";
}

}  // namespace bwq::shell::views
