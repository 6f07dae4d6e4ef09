// "Run BW Prgs" and "Run Your Prgs": the menus that start other programs
// while the shell waits, and the two runners behind them.
#include "shell/launcher.h"

#include "platform/console.h"
#include "platform/dos/case_fold.h"
#include "platform/dos/environment.h"
#include "platform/dos/exec.h"
#include "screen/kit.h"
#include "shell/clock.h"
#include "shell/menu_tables.h"
#include "shell/pull_down.h"
#include "shell/shell_state.h"

namespace bwq::shell {

// Item n is row n - 1. Rows with command_processor set leave file empty, because the path is
// looked up only when the item is chosen. The tail "/C bw.bat" makes the processor end after the
// batch file, while "Drop To Dos" has no tail and so stays at a prompt until the user exits.
const std::array<BbsProgram, 12> kBbsPrograms = {{
    {.label = "Brinwold BBS", .command_processor = true, .tail = "/C bw.bat"},
    {.label = "BWFiles", .file = "bwfiles.exe"},
    {.label = "Vandt 130", .file = "vandt.exe"},
    {.label = "MkBwMenu", .file = "mkbwmenu.exe"},
    {.label = "BwLog", .file = "bwlog.com"},
    {.label = "MkBwfbbs", .file = "mkbwfbbs.exe"},
    {.label = "BwBwAdd", .file = "bwbwadd.exe"},
    {.label = "Quenmenu", .file = "Quenmenu.exe"},
    {.label = "QuenCfg", .file = "Quencfg.exe"},
    {.label = "Drop To Dos", .command_processor = true},
    {.label = "Find A File", .file = "sorvit.exe"},
    {.label = "Config Tarvex", .file = "tvset36.exe"},
}};

std::string ProgramToRun;
std::string ProgramTail;

const std::string_view kPressAnyKeyLine = " <<< Press Any key To Continue >>> ";

std::string FindCommandProcessor() {
  std::string found = dos::FSearch("Command.Com", dos::GetEnv("Path"));
  if (found.empty()) found = dos::HostCommandInterpreter();
  return found;
}

void RunBbsProgram() {
  OpenWindow(1, 1, 25, 80, MakeAttr(11, 0), MakeAttr(0, 0), 1, 0, 0, 1);
  ChangeDirOrDie(Config.BbsPath());
  ClockOff();
  crt::ClrScr();
  // ProgramToRun is empty when no command processor was found. Nothing is started then, but the
  // directory, window and clock are still put back below.
  if (!ProgramToRun.empty()) dos::ExecWith(ProgramToRun, ProgramTail, {});
  ChangeToMenuPath();
  CloseWindow();
  ClockOn(kClockPlace.column, kClockPlace.row);
}

void BbsProgramsMenu() {
  const PullDownFrame frame = {
      .prompt = "          Menu of Brinwold Prgs You Can Run from Menu         ",
      .prompt_attr = 1,
      .window = {.row = 4,
                 .col = 13,
                 .height = 14,
                 .width = 20,
                 .text = MakeAttr(14, 0),
                 .frame = MakeAttr(14, 1),
                 .style = 1},
      .title = "< Brinwold >",
      .hint = " <Esc> to Quit ",
      .clock_on_leaving = true,
  };
  RunPullDown(frame, BbsProgramsDef, [](int item) {
    // An item past the table gives null and runs nothing. Both globals must be set before
    // RunBbsProgram, which takes no arguments and reads them.
    if (const BbsProgram* p = RowOf(kBbsPrograms, item)) {
      // Searched for from Config.MenuPath, run from Config.BbsPath.
      ProgramToRun = p->command_processor ? FindCommandProcessor() : std::string(p->file);
      ProgramTail = p->tail;
      RunBbsProgram();
    }
  });
}

void WaitForKey() {
  dos::PauseForKey(kPressAnyKeyLine);
}

void RunUserProgram() {
  OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 0), 1, 8, 2, 1);
  RecordCounter = static_cast<int16_t>(SelectedItem - 1);
  ReadItemOrDie();
  ChangeDirOrDie(ItemBuffer.FilePath());
  ClockOff();
  crt::ClrScr();
  std::string file = ItemBuffer.FileName();
  dos::ExecOptions options;
  options.batch = ItemBuffer.BatchStart() || dos::EndsIgnoringCase(file, ".bat");
  // The pause runs inside the hand-over, below the program's output.
  options.pause_after = ItemBuffer.PauseAfter();
  options.pause_line = std::string(kPressAnyKeyLine);
  if (!file.empty()) {
    dos::ExecWith(file, ItemBuffer.Parameters(), options);
  } else if (options.pause_after) {
    WaitForKey();
  }
  CloseWindow();
  ChangeToMenuPath();
}

void UserProgramsMenu() {
  const PullDownFrame frame = {
      .prompt = "       Menu of the Programs you want to Run From BWQuen       ",
      .prompt_attr = 11,
      .window = {.row = 4,
                 .col = 22,
                 .height = 17,
                 .width = 30,
                 .text = MakeAttr(14, 1),
                 .frame = MakeAttr(14, 4),
                 .style = 4},
      .title = "< Your Prgs >",
      .hint = " ESC To Quit ",
      .covers_clock = true,
      .clear_inside = true,
  };
  RunPullDown(frame, UserProgramsDef, [](int item) {
    SelectedItem = static_cast<int16_t>(item);
    RunUserProgram();
  });
}

}  // namespace bwq::shell
