// The "DOS Utils" pull-down and its utilities: free space, copy and move,
// directories, delete, rename, date, time and environment. Each utility
// takes over the screen with its windows, holds a question-and-answer
// dialog through the text console and gives the pull-down back.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos/case_fold.h"
#include "platform/dos/disks.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "screen/kit.h"
#include "screen/screen_note.h"
#include "shell/clock.h"
#include "shell/copy_file.h"
#include "shell/menu_tables.h"
#include "shell/pull_down.h"
#include "shell/screen_shapes.h"
#include "shell/shell_state.h"

namespace bwq::shell {

namespace {

// A whole number typed in the range lo..hi; anything else asks again, so a
// drive number of 267 is not taken for drive 11, nor a year of 67527 for
// 1991.
long ReadNumberIn(long lo, long hi) {
  for (;;) {
    long n = crt::ReadNumber();
    if (n >= lo && n <= hi) return n;
  }
}

uint16_t ReadWord() {
  return static_cast<uint16_t>(ReadNumberIn(0, 0xFFFF));
}

// n right-aligned in width columns, filled with spaces on the left; a wider
// number is written whole.
std::string RightAligned(long n, std::size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Environment strings are host text; the screen shows code page 437. Each
// character is translated on its own, so one that code page 437 lacks (or a
// byte that is no UTF-8) shows as "?" and leaves the rest of the string
// readable. The console reads CR, LF, BS and BEL as commands, so a string
// holding them is shown with a blank there instead of moving the cursor.
std::string Printable(const std::string& host_text) {
  std::string s;
  s.reserve(host_text.size());
  std::size_t pos = 0;
  while (pos < host_text.size()) {
    char c = host_text[pos];
    if (static_cast<unsigned char>(c) >= 0x80) {
      char32_t cp = 0;
      std::optional<std::size_t> length = DecodeUtf8(host_text, pos, cp);
      std::optional<uint8_t> shown = length ? UnicodeToCp437(cp) : std::nullopt;
      c = shown ? static_cast<char>(*shown) : '?';
      pos += length ? *length : 1;
    } else {
      ++pos;
    }
    if (c == '\r' || c == '\n' || c == '\b' || c == '\a') c = ' ';
    s += c;
  }
  return s;
}

void PressReturn(std::string_view text) {
  crt::WriteLn(text);
  crt::ReadLn();
}

// The two windows of a utility; for dialogs that read names, the cursor on.
void OpenTwoWindows(const TwoWindowScreen& s, std::string_view directory, bool cursor) {
  OpenTwoWindows(s, directory);
  if (cursor) CursorOn();
}

void OpenOneWindow(std::string_view title, uint8_t title_attr, bool cursor) {
  OpenFullScreenWindow();
  if (!title.empty()) FrameTitle(2, title_attr, title);
  ClockOff();
  crt::ClrScr();
  if (cursor) CursorOn();
}

void CloseOneWindow(bool cursor_was_on) {
  CloseWindow();
  if (cursor_was_on) HideCursor();
  ChangeToMenuPath();
}

// The answer to "<Q> Quit" and its other choice ("<A> Another Drive",
// "<S> Set ... Again"): only Q ends, any other key asks again.
bool QuitChosen() {
  return dos::UpperCase(crt::ReadChar()) == 'Q';
}

void CloseTwoWindows(bool cursor_was_on) {
  CloseWindow();
  CloseOneWindow(cursor_was_on);
}

std::string ReadName() {
  crt::Write(" ...> ");
  return crt::ReadLn(255);
}

void FreeSpace() {
  OpenTwoWindows(Titled(screens::kUsers, "[ Free Space On Drive ]", MakeAttr(14, 1)), {}, false);
  do {
    crt::ClrScr();
    crt::WriteLn(" Corresponding Drive Numbers");
    crt::WriteLn(" Current=0,A=1,B=2,C=3,D=4,E=5....K=11");
    crt::WriteLn("          ");
    crt::Write(" Enter Drive To Check: ");
    int drive = static_cast<int>(ReadNumberIn(0, 255));
    crt::WriteLn("   ");
    crt::Write(" Please Wait, Checking Drive ");
    if (drive == 0) {
      crt::WriteLn("Current");
    } else if (drive <= 11) {
      crt::WriteLn(std::string(1, static_cast<char>('A' + drive - 1)));
    }
    crt::WriteLn("     ");
    crt::Write(" Your Drive Has.......... ");
    dos::DiskFigures disk = dos::CurrentDisks().Figures(drive);
    crt::Write(std::to_string(disk.free_bytes));
    crt::WriteLn(" Bytes free");
    crt::Write(" Total Disk Size......... ");
    crt::Write(std::to_string(disk.size_bytes));
    crt::WriteLn(" Bytes");
    crt::Write(" Amount Of Disk Used..... ");
    crt::Write(std::to_string(disk.size_bytes - disk.free_bytes));
    crt::WriteLn(" Bytes");
    crt::Write("***************************************");
    crt::WriteLn("      ");
    crt::WriteLn("      ");
    crt::Write(" Enter Choice:  <Q> Quit   <A> Another Drive...> ");
  } while (!QuitChosen());
  CloseTwoWindows(false);
}

void CopyAFile() {
  OpenTwoWindows(screens::kFileAreas, {}, true);
  crt::Write(" Keep File After Copy <Y/N>? ");
  bool move = dos::UpperCase(crt::ReadChar()) != 'Y';
  crt::WriteLn("   ");
  crt::WriteLn(" Enter Path & File Name to Copy: ");
  std::string source = ReadName();
  crt::WriteLn("   ");
  crt::WriteLn(" Enter Path & New(or Same) File Name To Copy To: ");
  std::string dest = ReadName();
  uint16_t result = 0;
  CopyFile(source, dest, result, move);
  crt::WriteLn(result != 0 ? " Copy Failed !!! " : " File Successfully Copied ");
  crt::WriteLn(" ");
  PressReturn(" Press <Return> to Return to Menu ");
  CloseTwoWindows(true);
}

void MakeADirectory() {
  OpenTwoWindows(Titled(screens::kNodeData, "[ Make Directory ]", MakeAttr(11, 4)),
                 Config.BbsPath(), true);
  crt::WriteLn(" Enter Path and Name of Directory(IE: d:\\bw\\new)");
  std::string name = ReadName();
  if (dos::MakeDir(name) != 0) {
    crt::WriteLn(" Unable to Make Directory ");
    crt::Delay(750);
  } else {
    crt::WriteLn(" Directory Created ");
  }
  crt::WriteLn(" ");
  PressReturn(" Press <Return> to Return to Menu");
  CloseTwoWindows(true);
}

void RemoveADirectory() {
  OpenTwoWindows(Titled(screens::kSystemData, "[ Remove Directory ]", MakeAttr(14, 1)),
                 Config.WorkPath(), true);
  crt::WriteLn(" Enter Path and Name of Directory To Delete ");
  std::string name = ReadName();
  if (dos::RemoveDir(name) == 0) {
    crt::WriteLn(" Directory Removed ");
    crt::Delay(750);
  } else {
    crt::WriteLn(" Unable to Remove Directory ");
  }
  crt::WriteLn("  ");
  PressReturn(" Press <Return> to Return to Menu ");
  CloseTwoWindows(true);
}

constexpr TwoWindowScreen FileScreen(std::string_view title) {
  return Titled(screens::kEvents, title, MakeAttr(14, 4));
}

// DOS's existence test: a file that cannot be opened for reading and
// writing (missing, read-only, in use) counts as missing.
bool ReportMissing(const std::string& name) {
  if (dos::CanOpenReadWrite(name)) return false;
  crt::WriteLn(" Sorry This file does not exist ");
  crt::WriteLn(" Exiting to Main Menu ");
  crt::Delay(2000);
  return true;
}

void DeleteAFile() {
  OpenTwoWindows(FileScreen("[ Delete File ]"), Config.BbsPath(), true);
  crt::WriteLn("             ");
  crt::WriteLn(" Please Enter Path and File To Delete: ");
  std::string name = ReadName();
  if (!ReportMissing(name) && dos::Erase(name) != 0) {
    crt::WriteLn(" Unable to Delete this file ");
    crt::WriteLn(" Exiting to Main Menu ");
    crt::Delay(3000);
  }
  crt::WriteLn("  ");
  PressReturn(" Press <Return> to Return to Menu ");
  CloseTwoWindows(true);
}

void RenameAFile() {
  OpenTwoWindows(FileScreen("[ Rename File ]"), Config.BbsPath(), true);
  crt::WriteLn("             ");
  crt::WriteLn(" Please Enter Path and File Name To Rename:");
  std::string name = ReadName();
  if (!ReportMissing(name)) {
    crt::WriteLn(" Please Enter New Name(with Path): ");
    std::string new_name = ReadName();
    if (dos::Rename(name, new_name) != 0) {
      crt::WriteLn(" Unable to Rename this file ");
      crt::WriteLn(" Exiting to Main Menu ");
      crt::Delay(2000);
    }
  }
  crt::WriteLn("    ");
  PressReturn(" Press <Return> to Return to Menu ");
  CloseTwoWindows(true);
}

// The answer to "<Q> Quit  <S> Set ... Again", with the host's refusal of
// the clock just set said on the window's bottom frame line until it is
// given: no line of the dialog moves or changes for it.
bool QuitChosenAfterSetting() {
  const std::string why = dos::Clock().HostRefusal();
  std::optional<ScreenNote> note;
  if (!why.empty()) {
    const std::string text = " The host kept its clock: " + why + " ";
    const int width = std::min(static_cast<int>(text.size()), 76);
    note.emplace(ScreenSpan{25, 3, 2 + width, MakeAttr(14, 1)});
    note->Show(text);
  }
  return QuitChosen();
}

void SetSystemDate() {
  OpenOneWindow("< Marowind Brinwold Assistant Help Screen >", MakeAttr(11, 0), true);
  do {
    crt::Write("Use Numbers Only...IE: Year 1990 Month 10 Day 29");
    crt::WriteLn(" ");
    CursorOn();
    crt::Write("Enter Year ");
    uint16_t year = ReadWord();
    crt::Write("Enter Month ");
    uint16_t month = ReadWord();
    crt::Write("Enter Day");
    uint16_t day = ReadWord();
    dos::Clock().SetDate(year, month, day);
    // What DOS holds now: a refused date shows the date it kept.
    dos::Date held = dos::Clock().GetDate();
    crt::WriteLn("You Entered: " + RightAligned(held.year, 4) + "/" + RightAligned(held.month, 2) +
                 "/" + RightAligned(held.day, 2));
    crt::WriteLn("Enter Choice  <Q> Quit  <S> Set Date Again..>");
  } while (!QuitChosenAfterSetting());
  CloseOneWindow(true);
}

void SetSystemTime() {
  OpenOneWindow({}, 0, true);
  do {
    crt::ClrScr();
    crt::WriteLn(" ");
    CursorOn();
    crt::Write("Enter Hour ");
    uint16_t hour = ReadWord();
    crt::Write("Enter Minutes ");
    uint16_t minute = ReadWord();
    crt::Write("Enter Seconds ");
    uint16_t second = ReadWord();
    dos::Clock().SetTime(hour, minute, second, 0);
    crt::WriteLn("You Entered: " + RightAligned(hour, 2) + ":" + RightAligned(minute, 2) + ":" +
                 RightAligned(second, 2));
    crt::Write("Enter Choice  <Q> Quit  <S> Set Time Again..>");
  } while (!QuitChosenAfterSetting());
  CloseOneWindow(true);
}

void EnvironmentSettings() {
  OpenOneWindow(" Environment Settings ", MakeAttr(14, 0), false);
  crt::WriteLn(" These are the Environment Variables as set in your Autoexec.bat File");
  crt::WriteLn(" To change them use an editor and edit your Autoexec.bat File ");
  crt::WriteLn("****************************************************** ");
  // Every string, however many: the count is not cut to one byte.
  int count = dos::EnvCount();
  for (int i = 1; i <= count; ++i) crt::WriteLn(Printable(dos::EnvStr(i)));
  crt::WriteLn("******************************************************  ");
  crt::WriteLn(" ");
  PressReturn(" Press <Return> to Return to Menu");
  CloseOneWindow(false);
}

}  // namespace

const std::array<Utility, 10> kDosUtilities = {{
    {.label = "Ck Free Space On Drive", .run = FreeSpace},
    {.label = "Copy A File", .run = CopyAFile},
    {.label = "Not Used", .flag = kDisabled},
    {.label = "Make A Directory", .run = MakeADirectory},
    {.label = "Remove A Directory", .run = RemoveADirectory},
    {.label = "Delete A File", .run = DeleteAFile},
    {.label = "Rename A File", .run = RenameAFile},
    {.label = "Set System Date", .run = SetSystemDate},
    {.label = "Set System Time", .run = SetSystemTime},
    {.label = "Ck Environment Settings", .run = EnvironmentSettings},
}};

void DosUtilitiesMenu() {
  const PullDownFrame frame = {
      .prompt = "        Menu of Dos Utilities Built into BWQuen 3.50          ",
      .prompt_attr = 14,
      .window = {.row = 4,
                 .col = 48,
                 .height = 12,
                 .width = 25,
                 .text = MakeAttr(14, 1),
                 .frame = MakeAttr(14, 4),
                 .style = 3},
      .title = "< Utilities Menu >",
      .hint = " <Esc> to Quit ",
      .clock_on_leaving = true,
  };
  RunPullDown(frame, DosUtilitiesDef, [](int item) {
    const Utility* u = RowOf(kDosUtilities, item);
    if (u && u->run) u->run();
  });
}

}  // namespace bwq::shell
