/*
 * Runs two pull-down menus from tables whose rows give the label, titles, directory and routine of
 * each item. A pick looks up its row, opens the windows, changes directory, calls the routine,
 * closes the windows and goes back to the menu path. A view's row is handed down as an argument. A
 * log's choice travels through LogTitle, LogHint and SelectedItem instead, so these must be set,
 * and the directory changed, before RunLogEntry is called.
 */
#include "shell/views_menu.h"

#include <algorithm>
#include <string_view>

#include "platform/console.h"
#include "screen/kit.h"
#include "shell/clock.h"
#include "shell/pull_down.h"
#include "shell/screen_shapes.h"
#include "shell/shell_state.h"
#include "shell/views/entries.h"

namespace bwq::shell {

namespace {

// One row for each entry, in item order; the rows as loaded (tests change
// their routines).
constinit auto view_rows = std::to_array<ViewEntry>({
    {.label = "View/Chg Users",
     .screen = Titled(screens::kUsers, " [ View / Change / Add Users ] ", MakeAttr(14, 1),
                      " [ <F1> Help <F2> Add User <F5> Locate User <F7> Print Users ] "),
     .dir = EntryDir::kWork,
     .section = "users",
     .run = views::EditRecords},
    {.label = "File Areas",
     .screen = Titled(screens::kFileAreas, "[ View / Change / Add File Areas ]", MakeAttr(14, 4),
                      "< F1 > Help   < F2 > Add Area   "),
     .dir = EntryDir::kBbs,
     .section = "fileareas",
     .run = views::EditRecords},
    {.label = "Conferences",
     .screen = Titled(screens::kConferences, "[ View / Change / Add Conferences ]", MakeAttr(11, 1),
                      "< F1 > Help  < F2 > Add Conference "),
     .dir = EntryDir::kBbs,
     .section = "conferences",
     .run = views::EditRecords},
    {.label = "Node Data(BW 3.X)",
     .screen = Titled(screens::kNodeData, "[ View / Change Node Data ]", MakeAttr(11, 4)),
     .dir = EntryDir::kBbs,
     .section = "nodedata",
     .mode = ViewMode::kSingleRecord,
     .run = views::EditRecords},
    {.label = "System Data(BW 3.X)",
     .screen =
         Titled(screens::kSystemData, "[ View / Change System Data BW 3.X ]", MakeAttr(14, 1)),
     .dir = EntryDir::kWork,
     .section = "systemdata",
     .mode = ViewMode::kSingleRecord,
     .run = views::EditRecords},
    {.label = "Events ",
     .screen =
         Titled(screens::kEvents, "[ View / Change Events Data ", MakeAttr(14, 4), "[ F1 Help ]"),
     .dir = EntryDir::kBbs,
     .section = "events",
     .run = views::EditRecords},
    {.label = "Tarvex Ratios",
     .screen = FullScreenView{},
     .dir = EntryDir::kMenu,
     .section = "users",
     .run = views::TarvexRatios},
    {.label = "Users Pointers",
     .screen = FullScreenView{.title = "< BW Users Pointers >", .title_attr = MakeAttr(11, 0)},
     .dir = EntryDir::kWork,
     .section = "userpointers",
     .mode = ViewMode::kReadOnly,
     .run = views::EditRecords},
    {.label = "Pack Users",
     .screen = FullScreenView{.title = " Pack Brinwold Users File ",
                              .title_attr = MakeAttr(14, 1),
                              .clear_before_dir = true},
     .dir = EntryDir::kWork,
     .section = "users",
     .run = views::PackUsers},
    {.label = "Message Info",
     .screen = FullScreenView{},
     .dir = EntryDir::kMenu,
     .section = "messageinfo",
     .mode = ViewMode::kReadOnly,
     .run = views::EditRecords},
});

// A falls_back_to holds the key of another row. The three print rows that have one name the
// display row with the same default file: print_callers points to display_callers, both for
// CALLERS.LOG. A display key that is renamed must be changed in its print row too.
constinit auto log_rows = std::to_array<LogEntry>({
    {.label = "Display Callers Log",
     .title = " [ Hollasop Viewer ] ",
     .hint = " [ Use Pause to View ] ",
     .key = "display_callers",
     .default_file = "CALLERS.LOG",
     .from_the_end = true,
     .run = views::DisplayLog},
    {.label = "Display Hollasop Log",
     .title = " [ Hollasop Viewer ] ",
     .hint = " [ Use Pause to View ] ",
     .key = "display_hollasop",
     .default_file = "HOLLASOP.LOG",
     .from_the_end = true,
     .run = views::DisplayLog},
    {.label = "Display BWMain Answers ",
     .title = "[ Answers to Your Main Questionaire ]",
     .key = "display_bwmain_answers",
     .default_file = "BWMAIN.ANS",
     .run = views::DisplayLog},
    {.label = "Print Callers Log",
     .title = " [ Printing of Callers Log ] ",
     .key = "print_callers",
     .default_file = "CALLERS.LOG",
     .falls_back_to = "display_callers",
     .run = views::PrintLog},
    {.label = "Print Hollasop Log",
     .title = " [ Printing of Hollasop Log ]",
     .key = "print_hollasop",
     .default_file = "HOLLASOP.LOG",
     .falls_back_to = "display_hollasop",
     .run = views::PrintLog},
    {.label = "Print Answers BwMain",
     .title = "[ Printing of Main Questionaire Answers ]",
     .key = "print_bwmain_answers",
     .default_file = "BWMAIN.ANS",
     .falls_back_to = "display_bwmain_answers",
     .run = views::PrintLog},
    {.label = "Print Questions BwMain",
     .title = "[ Printing of Main Questionaire Questions ]",
     .key = "print_bwmain_questions",
     .default_file = "BWMAIN.QUE",
     .run = views::PrintLog},
    {.label = "Print Answers BwNewu",
     .title = "[ Printing of New User Questionaire Answers ]",
     .key = "print_bwnewu_answers",
     .default_file = "BWNEWU.ANS",
     .run = views::PrintLog},
    {.label = "Print Questions BWNewu",
     .title = "[ Printing of New User Questionaire Questions ]",
     .key = "print_bwnewu_questions",
     .default_file = "BWNEWU.QUE",
     .run = views::PrintLog},
    {.label = "Print Tarvex Log ",
     .title = "[ Printing of TARVEX Log ]",
     .key = "print_tarvex",
     .default_file = "TARVEX.LOG",
     .run = views::PrintLog},
    {.label = "Print BWNoup Data",
     .title = "[ Printing of BWNOUP Data ]",
     .key = "print_bwnoup",
     .default_file = "BWNOUP.DAT",
     .run = views::PrintLog},
    {.label = "View BW Newsletter",
     .title = "[ Viewing of BW Newsletter ]",
     .dir = EntryDir::kMenu,
     .key = "view_newsletter",
     .default_file = "BWNEWS.TXT",
     .run = views::DisplayLog},
});

// A pull-down holds as many items as MenuDef has room for.
constexpr std::size_t kMenuRoom = std::tuple_size_v<decltype(MenuDef::Items)>;
// The row count is part of the array's type, so a table that outgrows the menu stops the build
// instead of failing when the menu is shown.
static_assert(std::tuple_size_v<decltype(view_rows)> <= kMenuRoom, "BW Views has too many entries");
static_assert(std::tuple_size_v<decltype(log_rows)> <= kMenuRoom, "BW Logs has too many entries");

}  // namespace

// The code below reaches the rows through these spans. They refer to the arrays and copy nothing,
// so a routine changed through a span is the one that the next pick calls.
std::span<ViewEntry> ViewsEntries = view_rows;
std::span<LogEntry> LogsEntries = log_rows;

std::string LogTitle;
std::string LogHint;

// Keeps the first place of a repeated name: "users" stands in items 1, 7 and 9 but is listed once,
// so the ten rows as loaded give eight sections. The views point at the rows' own text, not at
// copies.
std::vector<std::string_view> LayoutSections() {
  std::vector<std::string_view> sections;
  for (const ViewEntry& e : ViewsEntries) {
    if (!e.section.empty() && std::ranges::find(sections, e.section) == sections.end()) {
      sections.push_back(e.section);
    }
  }
  return sections;
}

namespace {

std::string PathOf(EntryDir dir) {
  // Config is asked at each call, so a path changed there counts from the next pick on. The menu
  // case leaves the switch and shares the last return, which also serves a value that no case
  // names.
  switch (dir) {
    case EntryDir::kWork:
      return Config.WorkPath();
    case EntryDir::kBbs:
      return Config.BbsPath();
    case EntryDir::kMenu:
      break;
  }
  return Config.MenuPath();
}

template <typename Entry>
void Call(const Entry& entry) {
  // A row without a routine is allowed: its windows open and close with nothing run between them.
  if (entry.run) entry.run(entry);
}

// Items 1 to 6: the backdrop, 200 ms later the exploding editor window.
void RunEditorView(const ViewEntry& entry, const TwoWindowScreen& screen) {
  // The directory goes along with the screen, so this path has no ChangeDirOrDie of its own. The
  // two CloseWindow calls below pair with the two windows opened here.
  OpenTwoWindows(screen, PathOf(entry.dir));
  Call(entry);
  CloseWindow();
  CloseWindow();
}

// Items 7 to 10: one full-screen window; each item has its own order of
// title, clock, directory and clearing.
void RunFullScreenView(const ViewEntry& entry, const FullScreenView& view) {
  OpenFullScreenWindow();
  if (!view.title.empty()) FrameTitle(2, view.title_attr, view.title);
  ClockOff();
  bool change_dir = entry.dir != EntryDir::kMenu;  // the others run where the shell is
  // The two tests exclude each other, so the directory changes at most once, and before the
  // routine runs. Of the rows as loaded, Users Pointers changes it before the window is cleared
  // and Pack Users after; Tarvex Ratios and Message Info have kMenu and skip both.
  if (change_dir && !view.clear_before_dir) ChangeDirOrDie(PathOf(entry.dir));
  crt::ClrScr();
  if (change_dir && view.clear_before_dir) ChangeDirOrDie(PathOf(entry.dir));
  Call(entry);
  CloseWindow();
}

void RunViewEntry(const ViewEntry& entry) {
  if (const auto* two = std::get_if<TwoWindowScreen>(&entry.screen)) {
    RunEditorView(entry, *two);
  } else {
    // A third kind of screen would need a branch of its own, since std::get throws
    // std::bad_variant_access when the variant holds something else.
    RunFullScreenView(entry, std::get<FullScreenView>(entry.screen));
  }
  // Done for both kinds of view, and for kMenu rows too, so the menu goes on from its own
  // directory wherever the routine ended. The clock starts once the view's windows are closed.
  ChangeToMenuPath();
  ClockOn(kClockPlace.column, kClockPlace.row);
}

// The height of a menu's window that holds an inner row for each entry.
template <typename Entry>
int InnerRowEach(std::span<Entry> rows) {
  // Two more than the entries, for the top and bottom frame lines: 10 views give a height of 12,
  // 12 logs give 14.
  return static_cast<int>(rows.size()) + 2;
}

}  // namespace

void ViewsMenu() {
  // The clock is left running while the menu waits; each entry stops it.
  const PullDownFrame frame = {
      .prompt = "     Menu of the Brinwold Data Files You can View/Change      ",
      .prompt_attr = 10,
      .window = {.row = 4,
                 .col = 3,
                 .height = InnerRowEach(ViewsEntries),
                 .width = 21,
                 .text = MakeAttr(14, 1),
                 .frame = MakeAttr(14, 4),
                 .style = 3},
      .title = "< Brinwold Views >",
      .hint = " <Esc> to Quit ",
  };
  RunPullDown(frame, ViewsDef, [](int item) {
    // An item without a row gives a null pointer and is passed over.
    if (const ViewEntry* e = RowOf(ViewsEntries, item)) RunViewEntry(*e);
  });
}

void LogsMenu() {
  const PullDownFrame frame = {
      .prompt = "           Menu of Brinwold Logs You Can View/Print           ",
      .prompt_attr = 12,
      .window = {.row = 4,
                 .col = 38,
                 .height = InnerRowEach(LogsEntries),
                 .width = 28,
                 .text = MakeAttr(14, 0),
                 .frame = MakeAttr(14, 1),
                 .style = 2},
      .title = "< Brinwold Logs >",
      .hint = " <Esc> to Quit ",
      .covers_clock = true,
      .clear_inside = true,
  };
  RunPullDown(frame, LogsDef, [](int item) {
    if (const LogEntry* e = RowOf(LogsEntries, item)) {
      // Title, hint and item are set together from one row, because RunLogEntry takes no argument
      // and reads all three. Unlike the full-screen views, a log changes directory before its
      // window opens, and does so for kMenu as well.
      LogTitle = std::string(e->title);
      LogHint = std::string(e->hint);
      SelectedItem = static_cast<int16_t>(item);
      ChangeDirOrDie(PathOf(e->dir));
      RunLogEntry();
    }
  });
}

void RunLogEntry() {
  OpenFullScreenWindow();
  FrameTitle(2, MakeAttr(14, 1), LogTitle);
  if (!LogHint.empty()) FrameTitle(4, MakeAttr(14, 4), LogHint);
  ClockOff();
  crt::ClrScr();
  // The row is looked up anew from SelectedItem, while the frame texts came from the two strings;
  // they match just when the caller set them from the same row. A number without a row shows an
  // empty window and closes it.
  if (const LogEntry* e = RowOf(LogsEntries, SelectedItem)) Call(*e);
  CloseWindow();
  ChangeToMenuPath();
}

}  // namespace bwq::shell
