#include "shell/views_menu.h"

#include <string_view>

#include "platform/console.h"
#include "screen/kit.h"
#include "shell/clock.h"
#include "shell/shell_state.h"
#include "shell/views/entries.h"

namespace bwq::shell {

namespace {

std::array<EntryRoutine, 10> BuiltInViews() {
  return {views::ViewChgUsers, views::FileAreas,  views::Conferences,  views::NodeData,
          views::SystemData,   views::Events,     views::TarvexRatios, views::UsersPointers,
          views::PackUsers,    views::MessageInfo};
}

std::array<EntryRoutine, 12> BuiltInLogs() {
  return {views::DisplayCallersLog,    views::DisplayHollasopLog, views::DisplayBwMainAnswers,
          views::PrintCallersLog,      views::PrintHollasopLog,   views::PrintAnswersBwMain,
          views::PrintQuestionsBwMain, views::PrintAnswersBwNewu, views::PrintQuestionsBwNewu,
          views::PrintTarvexLog,       views::PrintBwNoupData,    views::ViewBwNewsletter};
}

}  // namespace

std::array<EntryRoutine, 10> ViewsEntries = BuiltInViews();
std::array<EntryRoutine, 12> LogsEntries = BuiltInLogs();
std::string LogTitle;
std::string LogHint;

void ResetEntryRoutines() {
  ViewsEntries = BuiltInViews();
  LogsEntries = BuiltInLogs();
}

namespace {

enum class Dir { kWork, kBbs, kMenu };

std::string PathOf(Dir dir) {
  switch (dir) {
    case Dir::kWork:
      return Config.WorkPath();
    case Dir::kBbs:
      return Config.BbsPath();
    case Dir::kMenu:
      break;
  }
  return Config.MenuPath();
}

void Call(const EntryRoutine& routine) {
  if (routine) routine();
}

// The screen of one of the first six views: a full-screen backdrop with a
// banner and a fill, then an exploding editor window over it.
struct EditorView {
  uint8_t backdrop_text, backdrop_frame;
  int backdrop_style;
  std::string_view banner;
  uint8_t banner_attr;
  uint8_t fill;
  int row, col, height, width;
  uint8_t text, frame;
  int style;
  std::string_view title;
  uint8_t title_attr;
  std::string_view hint;  // empty: none
  Dir dir;
};

const EditorView kEditorViews[6] = {
    {MakeAttr(14, 1), MakeAttr(14, 1), 1, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 177, 3, 4, 21,
     74, MakeAttr(11, 1), MakeAttr(10, 4), 5, " [ View / Change / Add Users ] ", MakeAttr(14, 1),
     " [ <F1> Help <F2> Add User <F5> Locate User <F7> Print Users ] ", Dir::kWork},
    {MakeAttr(14, 1), MakeAttr(14, 1), 3, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 178, 3, 5, 19,
     70, MakeAttr(14, 1), MakeAttr(14, 1), 2, "[ View / Change / Add File Areas ]", MakeAttr(14, 4),
     "< F1 > Help   < F2 > Add Area   ", Dir::kBbs},
    {MakeAttr(14, 1), MakeAttr(14, 1), 2, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 178, 4, 4, 18,
     70, MakeAttr(14, 4), MakeAttr(14, 4), 3, "[ View / Change / Add Conferences ]",
     MakeAttr(11, 1), "< F1 > Help  < F2 > Add Conference ", Dir::kBbs},
    {MakeAttr(14, 0),
     MakeAttr(14, 1),
     2,
     " < MAROWIND SOFTWARE >",
     MakeAttr(14, 0),
     176,
     3,
     3,
     21,
     75,
     MakeAttr(11, 0),
     MakeAttr(11, 0),
     7,
     "[ View / Change Node Data ]",
     MakeAttr(11, 4),
     {},
     Dir::kBbs},
    {MakeAttr(14, 0),
     MakeAttr(14, 1),
     2,
     "< MAROWIND SOFTWARE >",
     MakeAttr(14, 1),
     177,
     3,
     4,
     20,
     74,
     MakeAttr(10, 0),
     MakeAttr(10, 0),
     6,
     "[ View / Change System Data BW 3.X ]",
     MakeAttr(14, 1),
     {},
     Dir::kWork},
    {MakeAttr(14, 0), MakeAttr(14, 1), 2, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 'E', 5, 5, 15,
     50, MakeAttr(11, 4), MakeAttr(11, 4), 5, "[ View / Change Events Data ", MakeAttr(14, 4),
     "[ F1 Help ]", Dir::kBbs},
};

void RunEditorView(int item) {
  const EditorView& v = kEditorViews[item - 1];
  OpenWindow(1, 1, 25, 80, v.backdrop_text, v.backdrop_frame, v.backdrop_style, 0, 0, 0);
  FrameTitle(2, v.banner_attr, v.banner);
  FillBlock(2, 2, 23, 78, v.fill, 7);
  crt::Delay(200);
  OpenWindow(v.row, v.col, v.height, v.width, v.text, v.frame, v.style, 8, 2, 1);
  FrameTitle(2, v.title_attr, v.title);
  if (!v.hint.empty()) FrameTitle(4, v.title_attr, v.hint);
  ChangeDirOrDie(PathOf(v.dir));
  ClockOff();
  crt::ClrScr();
  Call(ViewsEntries[static_cast<std::size_t>(item - 1)]);
  CloseWindow();
  CloseWindow();
  ChangeToMenuPath();
  ClockOn(42, 16);
}

// Items 7 to 10: one full-screen window; each item has its own order of
// title, clock, directory and clearing.
void RunFullScreenView(int item) {
  OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 0, 0, 0);
  switch (item) {
    case 8:
      FrameTitle(2, MakeAttr(11, 0), "< BW Users Pointers >");
      ClockOff();
      ChangeDirOrDie(Config.WorkPath());
      crt::ClrScr();
      break;
    case 9:
      FrameTitle(2, MakeAttr(14, 1), " Pack Brinwold Users File ");
      ClockOff();
      crt::ClrScr();
      ChangeDirOrDie(Config.WorkPath());
      break;
    default:  // 7 and 10 run in the shell's own directory
      ClockOff();
      crt::ClrScr();
      break;
  }
  Call(ViewsEntries[static_cast<std::size_t>(item - 1)]);
  CloseWindow();
  ChangeToMenuPath();
  ClockOn(42, 16);
}

struct LogEntry {
  std::string_view title;
  std::string_view hint;
  Dir dir;
};

const LogEntry kLogEntries[12] = {
    {" [ Hollasop Viewer ] ", " [ Use Pause to View ] ", Dir::kWork},
    {" [ Hollasop Viewer ] ", " [ Use Pause to View ] ", Dir::kWork},
    {"[ Answers to Your Main Questionaire ]", {}, Dir::kWork},
    {" [ Printing of Callers Log ] ", {}, Dir::kWork},
    {" [ Printing of Hollasop Log ]", {}, Dir::kWork},
    {"[ Printing of Main Questionaire Answers ]", {}, Dir::kWork},
    {"[ Printing of Main Questionaire Questions ]", {}, Dir::kWork},
    {"[ Printing of New User Questionaire Answers ]", {}, Dir::kWork},
    {"[ Printing of New User Questionaire Questions ]", {}, Dir::kWork},
    {"[ Printing of TARVEX Log ]", {}, Dir::kWork},
    {"[ Printing of BWNOUP Data ]", {}, Dir::kWork},
    {"[ Viewing of BW Newsletter ]", {}, Dir::kMenu},
};

}  // namespace

void ViewsMenu() {
  WriteDirect(23, 10, "     Menu of the Brinwold Data Files You can View/Change      ", 10);
  OpenWindow(4, 3, 12, 21, MakeAttr(14, 1), MakeAttr(14, 4), 3, 8, 2, 0);
  FrameTitle(2, MakeAttr(14, 1), "< Brinwold Views >");
  FrameTitle(4, MakeAttr(14, 4), " <Esc> to Quit ");
  MainLoopDone = false;
  while (!MainLoopDone) {
    PullDownMenu(ViewsDef);
    int item = ViewsDef.Current;
    if (item == 0) {
      CloseWindow();
      MainLoopDone = true;
    } else if (item <= 6) {
      RunEditorView(item);
    } else if (item <= 10) {
      RunFullScreenView(item);
    }
  }
  MainLoopDone = false;
}

void LogsMenu() {
  ClockOff();
  WriteDirect(23, 10, "           Menu of Brinwold Logs You Can View/Print           ", 12);
  OpenWindow(4, 38, 14, 28, MakeAttr(14, 0), MakeAttr(14, 1), 2, 8, 2, 0);
  FrameTitle(2, MakeAttr(14, 1), "< Brinwold Logs >");
  FrameTitle(4, MakeAttr(14, 4), " <Esc> to Quit ");
  crt::ClrScr();
  MainLoopDone = false;
  while (!MainLoopDone) {
    PullDownMenu(LogsDef);
    int item = LogsDef.Current;
    if (item == 0) {
      CloseWindow();
      ClockOn(42, 16);
      MainLoopDone = true;
    } else if (item <= 12) {
      const LogEntry& e = kLogEntries[item - 1];
      LogTitle = std::string(e.title);
      LogHint = std::string(e.hint);
      SelectedItem = static_cast<int16_t>(item);
      ChangeDirOrDie(PathOf(e.dir));
      RunLogEntry();
    }
  }
  MainLoopDone = false;
}

void RunLogEntry() {
  OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 0, 0, 0);
  FrameTitle(2, MakeAttr(14, 1), LogTitle);
  if (!LogHint.empty()) FrameTitle(4, MakeAttr(14, 4), LogHint);
  ClockOff();
  crt::ClrScr();
  if (SelectedItem >= 1 && SelectedItem <= 12) {
    Call(LogsEntries[static_cast<std::size_t>(SelectedItem - 1)]);
  }
  CloseWindow();
  ChangeToMenuPath();
}

}  // namespace bwq::shell
