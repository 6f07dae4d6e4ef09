// The entries of "BW Views": record editors of the board's data files, driven
// by the layouts the sysop gives in BWQuen.ini; the ratio pass over the
// users file; packing the users file. An entry without its layout says so
// and offers a raw view of the file.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos/dos_error.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/editor_frame.h"
#include "screen/kit.h"
#include "screen/pause.h"
#include "shell/ratio.h"
#include "shell/shell_state.h"
#include "shell/views/entries.h"
#include "shell/views/formats/layout_settings.h"
#include "shell/views/long_pass.h"
#include "shell/views/pack.h"
#include "shell/views/print_list.h"
#include "shell/views/ratio_pass.h"
#include "shell/views/raw_view.h"
#include "shell/views/record_editor.h"
#include "shell/views/view_text.h"

namespace bwq::shell::views {

namespace {

// The layout of the entry's section; without one the notice that says so.
const layout::Layout* LayoutOrNotice(const ViewEntry& entry) {
  // A null result means the user has already seen the notice, so callers just return without a
  // message of their own.
  const layout::Layout* l = FindLayout(entry.section);
  if (!l) MissingLayout(entry.section);
  return l;
}

// A list of lines in the top window, scrolled with the arrows and pages;
// F7 prints it, Esc returns.
void ShowList(const std::vector<std::string>& lines, std::string_view footer) {
  const crt::TextWindow w = crt::GetWindow();
  // The last two rows of the window belong to the footer and the key line, and a very low window
  // still gives the list one row.
  const int rows = std::max(1, w.Height() - 2);
  long top = 0;
  std::string message;
  for (;;) {
    // The list stops scrolling once its last line reaches the last list row: 40 lines in 17 rows
    // give a last_top of 23. A list shorter than the window gives 0, and the rows below it are
    // written empty, so nothing of an earlier page stays on the screen.
    const long last_top = std::max(0L, static_cast<long>(lines.size()) - rows);
    top = std::clamp(top, 0L, last_top);
    for (int i = 0; i < rows; ++i) {
      const std::size_t at = static_cast<std::size_t>(top + i);
      WriteRow(1 + i, at < lines.size() ? lines[at] : "");
    }
    WriteRow(w.Height() - 1, message.empty() ? std::string(footer) : " " + message);
    WriteRow(w.Height(), " Up/Down PgUp/PgDn Scroll   F7 Print   Esc Return");
    int k = editor::NextCommandKey();
    // A print report takes the footer's place until the next key press, whichever key that is.
    message.clear();
    if (MoveInList(k, rows, last_top, top)) continue;
    switch (k) {
      case key::kEsc:
        return;
      case key::kExtended + key::kF7: {
        // The position starts at 0 on each F7, so a second print begins again at the first line,
        // wherever the screen stands.
        std::size_t next = 0;
        PrintOutcome outcome = PrintLines(
            [&](std::string& line) {
              if (next >= lines.size()) return false;
              line = lines[next++];
              return true;
            },
            static_cast<long>(lines.size()));
        message = ReportOnRow(outcome, "Printed " + std::to_string(lines.size()) + " lines.");
        break;
      }
      default:
        break;
    }
  }
}

// Fractions are rounded away, so 1234.6 is shown as 1235. A value too long for the buffer is cut
// at 31 characters by snprintf.
std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", v);
  return buffer;
}

// Text longer than the width is cut as well as shorter text padded, so a long user name cannot
// push the figures after it out of line.
std::string Column(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The ratio pass, in the watch window that RatioBanner left on top.
// The users file is in the work directory, where "View/Chg Users" finds
// it; the entry itself runs in the shell's own.
void CheckRatios(const layout::Layout& users) {
  RecordStore store(users);
  if (int err = store.Open(false, Config.WorkPath())) {
    // The watch window is narrow: the refusal takes the lines it needs.
    crt::ClrScr();
    const Inside window = InsideOfConsoleWindow();
    ShowMessageAndWait(window, crt::TextAttr(), {OpenFailure(users.file, err)},
                       {.row = 1, .col = 1, .width = window.cols, .press_line_in_view = true});
    return;
  }
  // A wrong answer is said under the question, which is asked again at once.
  std::optional<Ratio> ratio;
  std::string wrong;
  for (;;) {
    crt::ClrScr();
    WriteRow(1, std::to_string(store.Count()) + " users in " + users.file);
    if (!wrong.empty()) WriteRow(3, wrong);
    std::optional<std::string> typed = AskRow(2, "Ratio U:D (e.g. 1:5): ");
    // A question left without an answer, or an empty line, ends the entry before a record is
    // checked. The windows are closed by TarvexRatios.
    if (!typed || typed->empty()) return;
    ratio = ParseRatio(*typed);
    if (ratio) break;
    wrong = "Type two whole numbers, as 1:5";
  }
  // The pass reports its progress here while it runs, on the rows below the question.
  LongPass pass([](long done, long count) {
    WriteRow(3, "Checked " + std::to_string(done) + " of " + std::to_string(count));
    WriteRow(4, "Esc stops");
  });
  // The result is used even when the pass broke off: the list then shows the users found so far,
  // and the footer says why it stopped.
  RatioResult result = RunRatioPass(store, *ratio, kRatioLockLimit, &pass);

  const std::string over = std::to_string(ratio->uploads) + ":" + std::to_string(ratio->downloads);
  std::vector<std::string> lines;
  lines.push_back(" Users whose downloads exceed " + over + " against their uploads");
  lines.push_back("");
  // One blank and widths of 7, 32 and 11 put the number at column 2, the name at 9, the uploads at
  // 41 and the downloads at 52. The rows below use the same widths and must change with these. A
  // layout without a key field leaves the name heading blank.
  lines.push_back(" " + Column("No.", 7) +
                  Column(users.KeyField() ? users.KeyField()->name : "", 32) +
                  Column("Uploads", 11) + "Downloads");
  for (const RatioUser& u : result.over) {
    // Records are indexed from 0 but numbered from 1 on the screen.
    lines.push_back(" " + Column(std::to_string(u.index + 1), 7) + Column(u.name, 32) +
                    Column(Number(u.uploads), 11) + Number(u.downloads));
  }
  if (result.over.empty()) lines.push_back(" Nobody.");
  std::string footer = " " + std::to_string(result.over.size()) + " of " +
                       std::to_string(result.checked) + " users over " + over;
  if (!result.skipped.empty()) {
    footer += "; " + std::to_string(result.skipped.size()) + " in use by another node passed over";
  }
  if (result.error != 0) footer += "; stopped by DOS error " + std::to_string(result.error);
  if (result.cancelled) {
    footer += "; stopped by Esc at " + std::to_string(result.looked_at) + " of " +
              std::to_string(store.Count());
  }
  // The list gets a wider window of its own, closed again below, so the number of windows left for
  // TarvexRatios to close stays the same.
  OpenWindow(3, 3, 21, 76, MakeAttr(14, 1), MakeAttr(14, 1), 2, 8, 2, 0);
  FrameTitle(2, MakeAttr(14, 4), "[ Ratio " + over + " ]");
  ShowList(lines, footer);
  CloseWindow();
}

}  // namespace

// Any mode other than the two named here leaves both options off, which gives the editor for the
// whole file with changes allowed.
void EditRecords(const ViewEntry& entry) {
  if (const layout::Layout* l = LayoutOrNotice(entry)) {
    RunRecordEditor(*l, {.single_record = entry.mode == ViewMode::kSingleRecord,
                         .read_only = entry.mode == ViewMode::kReadOnly});
  }
}

void TarvexRatios(const ViewEntry& entry) {
  const layout::Layout* users = LayoutOrNotice(entry);
  if (!users) return;
  // A negative value marks a field that the layout does not name. Both fields are needed for a
  // comparison, so the check comes before any window is opened.
  if (users->uploads < 0 || users->downloads < 0) {
    ShowNotice("The [" + users->section + "] layout names no uploads = and downloads = fields.");
    return;
  }
  RatioBanner();
  CheckRatios(*users);
  // CheckRatios leaves the window stack as it found it on each of its returns, so this count holds
  // after a refusal, an empty answer or a finished list alike.
  for (int i = 0; i < 3; ++i) CloseWindow();
}

// PackFile is reached only after a count that ran to its end, found at least one marked record and
// was followed by a yes. Each earlier way out leaves with a message or on the user's own answer.
void PackUsers(const ViewEntry& entry) {
  const layout::Layout* users = LayoutOrNotice(entry);
  if (!users) return;
  if (users->deleted < 0) {
    ShowNotice("The [" + users->section + "] layout names no deleted = field to pack by.");
    return;
  }
  RecordStore store(*users);
  if (int err = store.Open(true)) {
    ShowNotice(OpenFailure(users->file, err));
    return;
  }
  crt::ClrScr();
  // CountDeleted reports a read failure through err, as its return value is the count.
  int err = 0;
  const long count = store.Count();
  LongPass pass([&](long done, long total) {
    WriteRow(2, " Counting the records marked deleted: " + std::to_string(done) + " of " +
                    std::to_string(total) + ", Esc stops");
  });
  const long deleted = CountDeleted(store, err, &pass);
  // A count stopped by Esc is only a part of the total, so this check must come before the number
  // is shown or used for the decision to pack.
  if (pass.Cancelled()) {
    WriteRow(2, " Counting stopped by Esc: nothing was packed.");
    WriteRow(4, " <<< Press Any Key To Continue >>>");
    WaitForKeyPress();
    return;
  }
  if (err != 0) {
    ShowNotice(users->file + " cannot be read (DOS error " + std::to_string(err) + ").");
    return;
  }
  WriteRow(2, " " + users->file + " holds " + std::to_string(count) + " records, " +
                  std::to_string(deleted) + " of them marked deleted.");
  // Without a marked record a pack would remove nothing, so the question is not asked.
  if (deleted == 0) {
    WriteRow(4, " Nothing to pack.");
    WriteRow(6, " <<< Press Any Key To Continue >>>");
    WaitForKeyPress();
    return;
  }
  std::optional<std::string> answer = AskRow(4, " Pack the users file now Y/N: ");
  // No answer counts as no: only a clear yes goes on.
  if (!answer || !editor::IsYes(*answer)) return;
  WriteRow(6, " Packing...");
  PackResult r = PackFile(store);
  // Row 6 is written again with the outcome. A lock held by another node gets its own wording, as
  // it is an ordinary event on a running board and not a failure of the disk; other errors name
  // the step that was under way.
  if (r.error == 0) {
    WriteRow(6, " Packed: " + std::to_string(r.kept) + " records kept, " +
                    std::to_string(r.removed) + " removed.");
    WriteRow(7, " The old file is kept as " + r.backup_name + ".");
  } else if (r.error == dos::kLockViolation) {
    WriteRow(6, " A record is in use by another node: nothing was packed.");
  } else {
    WriteRow(6, " Pack failed while " + std::string(StepText(r.step)) + " (DOS error " +
                    std::to_string(r.error) + ").");
    WriteRow(7, " " + users->file + " is as it was.");
  }
  WriteRow(9, " <<< Press Any Key To Continue >>>");
  WaitForKeyPress();
}

}  // namespace bwq::shell::views
