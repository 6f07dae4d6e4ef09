// The entries of "BW Logs": the three "Display" entries and "View BW
// Newsletter" show their file in the log window; the eight "Print" entries
// send theirs to the printer channel. A missing file opens the picker of
// the entry's directory (the entry's row names its file).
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
#include "screen/pause.h"
#include "screen/text_viewer.h"
#include "shell/views/entries.h"
#include "shell/views/log_files.h"
#include "shell/views/print_list.h"

namespace bwq::shell::views {
namespace {

constexpr int64_t kCountQuietMs = 300;

struct Found {
  std::string name;  // code page 437, for the screen
  std::string host_path;
};

// The entry's file in the current directory, or one the sysop picks
// instead; nothing when the picker is left with Esc.
std::optional<Found> FindEntryFile(const LogEntry& entry) {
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

class PrintScreen {
 public:
  PrintScreen(const std::string& name, const std::string& target)
      : in_(InsideOfTopWindow()), attr_(TopWindow().text_attr) {
    in_.Clear(attr_);
    Show(3, "Printing " + name + " to " + target);
    in_.Put(in_.rows, 4, "Esc cancels.", attr_);
  }
  void Progress(long done, long total) {
    const int width = std::min(60, in_.cols - 8);
    int filled = total > 0 ? static_cast<int>(static_cast<int64_t>(done) * width / total) : width;
    std::string bar(static_cast<std::size_t>(filled), '\xdb');
    bar.resize(static_cast<std::size_t>(width), '\xb0');
    in_.Put(progress_row_, 4, bar, attr_);
    std::string count = std::to_string(done) + " of " + std::to_string(total) + " lines";
    count.resize(static_cast<std::size_t>(in_.cols - 4), ' ');
    in_.Put(progress_row_ + 2, 4, count, attr_);
    host::Flush();
  }
  // The outcome under the count, wrapped to the window; one key press.
  void Outcome(const std::string& text) {
    in_.Fill(in_.rows, ' ', attr_);
    ShowMessageAndWait(in_, attr_, {text},
                       {.row = progress_row_ + 4, .col = 4, .width = in_.cols - 6});
    in_.Clear(attr_);
  }

 private:
  // Lines of text from row on, wrapped to the window; gives the next row.
  int Show(int row, const std::string& text) {
    for (const std::string& l : WrapText(text, in_.cols - 6)) in_.Put(row++, 4, l, attr_);
    progress_row_ = std::max(progress_row_, row + 1);
    return row;
  }

  Inside in_;
  uint8_t attr_;
  int progress_row_ = 5;
};

}  // namespace

void PrintLog(const LogEntry& entry) {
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
  // A long file takes a while to count: once that shows, Esc leaves before
  // anything is sent.
  long total = 0;
  const int64_t started = host::Time().NowMs();
  for (int64_t s = 0; s < file.End(); s = file.NextLine(s)) {
    if (++total % 4096 == 0 && host::Time().NowMs() - started > kCountQuietMs &&
        host::EscPressed()) {
      return;
    }
  }

  PrintScreen screen(found->name, target.Describe());
  printer::Job job;
  why = job.Start(target);
  if (!why.empty()) {
    screen.Outcome("Nothing was printed: " + why + ".");
    return;
  }
  int64_t line_end = 0, next = 0;
  PrintText text;
  text.total = total;
  text.next = [&](std::string& line) {
    if (next >= file.End()) return false;
    const int64_t at = next;
    next = file.NextLine(at);
    line = file.Line(at);
    line_end = at + static_cast<int64_t>(line.size());
    return true;
  };
  // The file's own line end, as it stands (none after a last line without).
  text.device_line_end = [&] {
    char ending[2];
    long got = file.Read(line_end, ending,
                         static_cast<std::size_t>(std::min<int64_t>(2, next - line_end)));
    return got > 0 ? std::string(ending, static_cast<std::size_t>(got)) : std::string();
  };
  text.unreadable = [&] {
    return file.ReadError() != 0 ? found->name + " could not be read" : std::string();
  };
  const PrintOutcome outcome =
      SendToPrinter(job, target, text, [&](long done, long all) { screen.Progress(done, all); });
  const std::string count =
      std::to_string(outcome.lines) + " of " + std::to_string(total) + " lines";
  if (outcome.cancelled) {
    screen.Outcome(outcome.lines == total ? "Cancelled while the printer was finishing."
                                          : "Cancelled after " + count + ".");
  } else if (!outcome.failure.empty() && outcome.lines == 0) {
    screen.Outcome("Nothing was printed: " + outcome.failure + ".");
  } else if (!outcome.failure.empty()) {
    screen.Outcome("Printing failed after " + count + ": " + outcome.failure + ".");
  } else {
    screen.Outcome("Printed " + std::to_string(outcome.lines) + " lines to " + target.Describe() +
                   ".");
  }
}

void DisplayLog(const LogEntry& entry) {
  if (std::optional<Found> f = FindEntryFile(entry)) {
    ViewTextFile(f->host_path, {entry.from_the_end, f->name});
  }
}

}  // namespace bwq::shell::views
