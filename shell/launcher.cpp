// "Run BW Prgs" and "Run Your Prgs": the menus that start other programs
// while the shell waits, and the two runners behind them.
#include "shell/launcher.h"

#include "platform/console.h"
#include "platform/dos/environment.h"
#include "screen/kit.h"
#include "shell/clock.h"
#include "shell/shell_state.h"

namespace bwq::shell {

std::string ProgramToRun;
std::string ProgramTail;

const std::string_view kPressAnyKeyLine = " <<< Press Any key To Continue >>> ";

std::function<int(std::string_view, std::string_view, const dos::ExecOptions&)> LauncherExec =
    dos::ExecWith;

namespace {

constexpr int kClockColumn = 42;
constexpr int kClockRow = 16;

struct BbsProgram {
  bool command_processor;  // the file is the command processor, searched for
  std::string_view file;
  std::string_view tail;
};

// Items 1 to 12 of BbsProgramsDef.
constexpr BbsProgram kBbsPrograms[] = {
    {true, "", "/C bw.bat"},      // Brinwold BBS
    {false, "bwfiles.exe", ""},   // BWFiles
    {false, "vandt.exe", ""},     // Vandt 130
    {false, "mkbwmenu.exe", ""},  // MkBwMenu
    {false, "bwlog.com", ""},     // BwLog
    {false, "mkbwfbbs.exe", ""},  // MkBwfbbs
    {false, "bwbwadd.exe", ""},   // BwBwAdd
    {false, "Quenmenu.exe", ""},  // Quenmenu
    {false, "Quencfg.exe", ""},   // QuenCfg
    {true, "", ""},               // Drop To Dos
    {false, "sorvit.exe", ""},    // Find A File
    {false, "tvset36.exe", ""},   // Config Tarvex
};
constexpr int kBbsProgramCount = static_cast<int>(sizeof kBbsPrograms / sizeof kBbsPrograms[0]);

bool EndsWithBat(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view end = name.substr(name.size() - 4);
  return end[0] == '.' && (end[1] | 0x20) == 'b' && (end[2] | 0x20) == 'a' &&
         (end[3] | 0x20) == 't';
}

}  // namespace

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
  if (!ProgramToRun.empty()) LauncherExec(ProgramToRun, ProgramTail, {});
  ChangeToMenuPath();
  CloseWindow();
  ClockOn(kClockColumn, kClockRow);
}

void BbsProgramsMenu() {
  WriteDirect(23, 10, "          Menu of Brinwold Prgs You Can Run from Menu         ", 1);
  OpenWindow(4, 13, 14, 20, MakeAttr(14, 0), MakeAttr(14, 1), 1, 8, 2, 0);
  FrameTitle(2, MakeAttr(14, 1), "< Brinwold >");
  FrameTitle(4, MakeAttr(14, 4), " <Esc> to Quit ");
  MainLoopDone = false;
  while (!MainLoopDone) {
    PullDownMenu(BbsProgramsDef);
    int current = BbsProgramsDef.Current;
    if (current == 0) {
      CloseWindow();
      ClockOn(kClockColumn, kClockRow);
      MainLoopDone = true;
    } else if (current <= kBbsProgramCount) {
      const BbsProgram& p = kBbsPrograms[current - 1];
      // Searched for from Config.MenuPath, run from Config.BbsPath.
      ProgramToRun = p.command_processor ? FindCommandProcessor() : std::string(p.file);
      ProgramTail = p.tail;
      RunBbsProgram();
    }
  }
  MainLoopDone = false;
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
  options.batch = ItemBuffer.BatchStart() || EndsWithBat(file);
  // The pause runs inside the hand-over, below the program's output.
  options.pause_after = ItemBuffer.PauseAfter();
  options.pause_line = std::string(kPressAnyKeyLine);
  if (!file.empty()) {
    LauncherExec(file, ItemBuffer.Parameters(), options);
  } else if (options.pause_after) {
    WaitForKey();
  }
  CloseWindow();
  ChangeToMenuPath();
}

void UserProgramsMenu() {
  ClockOff();
  WriteDirect(23, 10, "       Menu of the Programs you want to Run From BWQuen       ", 11);
  OpenWindow(4, 22, 17, 30, MakeAttr(14, 1), MakeAttr(14, 4), 4, 8, 2, 0);
  FrameTitle(2, MakeAttr(14, 1), "< Your Prgs >");
  FrameTitle(4, MakeAttr(14, 4), " ESC To Quit ");
  crt::ClrScr();
  MainLoopDone = false;
  while (!MainLoopDone) {
    PullDownMenu(UserProgramsDef);
    int current = UserProgramsDef.Current;
    if (current == 0) {
      CloseWindow();
      ClockOn(kClockColumn, kClockRow);
      MainLoopDone = true;
    } else {
      SelectedItem = static_cast<int16_t>(current);
      RunUserProgram();
    }
  }
  MainLoopDone = false;
}

}  // namespace bwq::shell
