// The entries of "BW Logs": the three "Display" entries and "View BW
// Newsletter" show their file in the log window; the eight "Print" entries
// send theirs to the printer channel. A missing file opens the picker of
// the entry's directory (log_files.h names each entry's file).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/text_file.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "screen/file_picker.h"
#include "screen/inside.h"
#include "screen/kit.h"
#include "screen/text_viewer.h"
#include "shell/views/entries.h"
#include "shell/views/log_files.h"

namespace bwq::shell::views {
namespace {

enum Entry {
  kDisplayCallers,
  kDisplayHollasop,
  kDisplayBwMainAnswers,
  kPrintCallers,
  kPrintHollasop,
  kPrintBwMainAnswers,
  kPrintBwMainQuestions,
  kPrintBwNewuAnswers,
  kPrintBwNewuQuestions,
  kPrintTarvex,
  kPrintBwNoup,
  kViewNewsletter,
};

constexpr int kProgressEveryMs = 100;  // at most ten updates a second
constexpr int kWriteWaitMs = 50;       // so that Esc is seen within 100 ms
constexpr std::size_t kPiece = 16 * 1024;

struct Found {
  std::string name;  // code page 437, for the screen
  std::string host_path;
};

// The entry's file in the current directory, or one the sysop picks
// instead; nothing when the picker is left with Esc.
std::optional<Found> FindEntryFile(int entry) {
  std::string name = LogFileName(entry);
  dos::Resolved r = dos::ResolveExisting(name);
  if (r.error == 0) return Found{name, r.host_path};
  std::optional<PickedFile> picked =
      PickFile(name + " is not here. Choose a file to use instead, or Esc:");
  if (!picked) return std::nullopt;
  if (picked->remember) {
    std::string why = RememberLogFile(entry, picked->name);
    if (!why.empty()) ShowMessageAndWait({"The choice holds until the shell ends:", why + "."});
  }
  r = dos::ResolveExisting(picked->name);
  if (r.error != 0) {
    ShowMessageAndWait({picked->name + " has gone."});
    return std::nullopt;
  }
  return Found{picked->name, r.host_path};
}

void Display(int entry, bool at_end) {
  if (std::optional<Found> f = FindEntryFile(entry)) ViewTextFile(f->host_path, {at_end, f->name});
}

class PrintScreen {
 public:
  PrintScreen(const std::string& name, const std::string& target, int64_t total)
      : in_(InsideOfTopWindow()), attr_(TopWindow().text_attr), total_(total) {
    in_.Clear(attr_);
    in_.Put(3, 4, "Printing " + name + " to " + target, attr_);
    in_.Put(in_.rows, 4, "Esc cancels.", attr_);
  }
  // Shown at most ten times a second, and always when forced.
  void Progress(int64_t done, bool force) {
    int64_t now = host::Time().NowMs();
    if (!force && shown_once_ && now - last_ms_ < kProgressEveryMs) return;
    shown_once_ = true;
    last_ms_ = now;
    const int width = std::min(60, in_.cols - 8);
    int filled = total_ > 0 ? static_cast<int>(done * width / total_) : width;
    std::string bar(static_cast<std::size_t>(filled), '\xdb');
    bar.resize(static_cast<std::size_t>(width), '\xb0');
    in_.Put(5, 4, bar, attr_);
    std::string count = std::to_string(done) + " of " + std::to_string(total_) + " lines";
    count.resize(static_cast<std::size_t>(in_.cols - 4), ' ');
    in_.Put(7, 4, count, attr_);
    host::Flush();
  }
  void Show(const std::vector<std::string>& lines) {
    in_.Fill(in_.rows, ' ', attr_);
    int row = 9;
    for (const std::string& l : lines) in_.Put(row++, 4, l, attr_);
    in_.Put(row + 1, 4, "<<< Press Any Key To Continue >>>", attr_);
    host::Flush();
  }
  void WaitAndClear() {
    if (host::ReadKey() == 0) host::ReadKey();
    in_.Clear(attr_);
  }
  void Outcome(const std::vector<std::string>& lines) {
    Show(lines);
    WaitAndClear();
  }

 private:
  Inside in_;
  uint8_t attr_;
  int64_t total_;
  int64_t last_ms_ = 0;
  bool shown_once_ = false;
};

// Writes bytes to the job, looking for Esc between the pieces; false when
// cancelled or failed.
enum class Sent { kAll, kCancelled, kFailed };
Sent Send(printer::Job& job, std::string_view bytes) {
  while (!bytes.empty()) {
    long taken = job.Write(bytes, kWriteWaitMs);
    if (taken < 0) return Sent::kFailed;
    bytes.remove_prefix(static_cast<std::size_t>(taken));
    if (host::EscPressed()) return Sent::kCancelled;
  }
  return Sent::kAll;
}

void Print(int entry) {
  printer::Target target = printer::Configured();
  if (target.kind == printer::Target::Kind::kNone) {
    ShowMessageAndWait(printer::HowToSetUp());
    return;
  }
  std::optional<Found> found = FindEntryFile(entry);
  if (!found) return;
  dos::TextFile file;
  std::string why = file.Open(found->host_path);
  if (!why.empty()) {
    ShowMessageAndWait({found->name + " cannot be read: " + why + "."});
    return;
  }
  if (file.End() == 0) {
    ShowMessageAndWait({found->name + " is empty: there is nothing to print."});
    return;
  }
  int64_t total = 0;
  for (int64_t s = 0; s < file.End(); s = file.NextLine(s)) ++total;

  PrintScreen screen(found->name, target.Describe(), total);
  screen.Progress(0, true);
  printer::Job job;
  why = job.Start(target);
  if (!why.empty()) {
    screen.Outcome({"Nothing was printed: " + why + "."});
    return;
  }
  std::string piece;
  int64_t queued = 0;  // lines put into pieces
  int64_t done = 0;    // lines the printer has taken
  Sent sent = Sent::kAll;
  char ending[2];
  for (int64_t s = 0; s < file.End() && sent == Sent::kAll;) {
    int64_t next = file.NextLine(s);
    std::string_view line = file.Line(s);
    if (target.Raw()) {
      // The file's own bytes, line ends as they stand.
      piece += line;
      int64_t at = s + static_cast<int64_t>(line.size());
      long got = file.Read(at, ending, static_cast<std::size_t>(std::min<int64_t>(2, next - at)));
      if (got > 0) piece.append(ending, static_cast<std::size_t>(got));
    } else {
      piece += dos::LineAsUtf8(line);
      piece += '\n';
    }
    s = next;
    ++queued;
    if (piece.size() >= kPiece || s >= file.End()) {
      if (target.Raw() && s >= file.End()) piece += '\f';
      sent = Send(job, piece);
      piece.clear();
      if (sent == Sent::kAll) done = queued;
      screen.Progress(done, s >= file.End());
    }
    if (sent == Sent::kAll && host::EscPressed()) sent = Sent::kCancelled;
  }
  // The count stands as the outcome says it.
  screen.Progress(done, true);
  if (file.ReadError() != 0 && sent == Sent::kAll) {
    job.Cancel();
    screen.Outcome({"Printing stopped: " + found->name + " could not be read."});
    return;
  }
  if (sent == Sent::kCancelled) {
    screen.Show(
        {"Cancelled after " + std::to_string(done) + " of " + std::to_string(total) + " lines."});
    job.Cancel();  // the printer gets the end of its input
    screen.WaitAndClear();
    return;
  }
  std::string failure = sent == Sent::kFailed ? job.Failure() : job.Finish(host::EscPressed);
  if (failure == "cancelled") {
    screen.Outcome({"Cancelled while the printer was finishing."});
  } else if (!failure.empty()) {
    screen.Outcome({"Printing failed: " + failure + "."});
  } else {
    screen.Outcome({"Printed " + std::to_string(done) + " lines to " + target.Describe() + "."});
  }
}

}  // namespace

void DisplayCallersLog() {
  Display(kDisplayCallers, true);
}
void DisplayHollasopLog() {
  Display(kDisplayHollasop, true);
}
void DisplayBwMainAnswers() {
  Display(kDisplayBwMainAnswers, false);
}
void PrintCallersLog() {
  Print(kPrintCallers);
}
void PrintHollasopLog() {
  Print(kPrintHollasop);
}
void PrintAnswersBwMain() {
  Print(kPrintBwMainAnswers);
}
void PrintQuestionsBwMain() {
  Print(kPrintBwMainQuestions);
}
void PrintAnswersBwNewu() {
  Print(kPrintBwNewuAnswers);
}
void PrintQuestionsBwNewu() {
  Print(kPrintBwNewuQuestions);
}
void PrintTarvexLog() {
  Print(kPrintTarvex);
}
void PrintBwNoupData() {
  Print(kPrintBwNoup);
}
void ViewBwNewsletter() {
  Display(kViewNewsletter, false);
}

}  // namespace bwq::shell::views
