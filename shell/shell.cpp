// The shell's spine: start-up, the main screen, the main bar until Esc, the
// farewell and the shut-down.
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "platform/start_steps.h"
#include "screen/kit.h"
#include "shell/clock.h"
#include "shell/framed_windows.h"
#include "shell/menu_tables.h"
#include "shell/shell_state.h"

namespace bwq::shell {

namespace {

constexpr int kColourMode = 3;
constexpr int kMonochromeMode = 7;

constexpr int kBlack = 0;
constexpr int kYellow = 14;
constexpr int kLightCyan = 11;
constexpr int kBlink = 16;

// The units that set themselves up before anything else. The printer channel
// has nothing to open here: there is no LPT1, and the print functions of the
// log menu bring their own output.
void StartUnits() {
  crt::Reset();
  InitWindows();
  InitFramedWindows();
  ClockOff();
}

// The terminal decides whether colours exist: it reports a monochrome display
// as video mode 7, and that is kept.
void KeepOrSetColourMode() {
  if (Screen().VideoMode() != kMonochromeMode) Screen().SetVideoMode(kColourMode);
}

// No argument: 80x25 colour. "/e" (exactly): 43 or 50 lines where the display
// has them, the layout staying in the top 25 rows. Anything else: as found.
void SetTextMode(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "/e") {
    int available = host::CurrentDevice().AvailableRows();
    int rows = available >= 50 ? 50 : available >= 43 ? 43 : 0;
    if (rows == 0) return;
    Screen().SetRows(rows);
    KeepOrSetColourMode();
    crt::Reset();
  } else if (args.empty()) {
    Screen().SetRows(ScreenMemory::kLayoutRows);
    KeepOrSetColourMode();
    crt::Reset();
  }
}

// A missing data file is made by its editor, which writes the defaults;
// whether it ran is not asked: the second open decides, and is fatal.
void OpenDataFile(dos::RecordFile& file, std::string_view name, std::size_t record_size,
                  std::string_view missing_line, std::string_view editor) {
  if (file.OpenExisting(name, record_size) == 0) return;
  crt::WriteLn(missing_line);
  crt::Delay(2000);
  dos::Exec(editor, "");
  int err = file.OpenExisting(name, record_size);
  if (err != 0) RunError(err, "Reset " + std::string(name));
}

void ReadStartRecords() {
  RecordCounter = 0;
  int err = MenuFile.ReadRecord(ItemBuffer);
  if (err != 0) RunError(err, "Read Bwquen.Mnu record 1");
  err = ConfigFile.Seek(0);
  if (err == 0) err = ConfigFile.ReadRecord(Config);
  if (err != 0) RunError(err, "Read BWQuen.CFG record 1");
}

void DrawMainScreen() {
  const uint8_t blue_text = MakeAttr(7, 1);
  const uint8_t blue_frame = MakeAttr(15, 1);
  const uint8_t title = MakeAttr(14, 1);
  // The bar window stays open, and on top, until the farewell.
  OpenWindow(1, 1, 3, 80, blue_text, blue_frame, 2, 0, 0, 0);
  DrawFrame(3, 1, 22, 80, blue_text, blue_frame, 14, 0, 0, 0);
  FillBlock(4, 2, 20, 78, 177, 7);
  WriteDirect(23, 10, "              Choose a Menu with < > and Enter                ", 4);
  FrameTitle(2, title, " Marowind Softwares *** Brinwold Assistant Sysop ");
  FrameTitle(6, title, "[ Version 3.50 ]");
  DrawFrame(7, 7, 15, 68, MakeAttr(11, 4), MakeAttr(14, 4), 3, 8, 2, 0);
  DrawFrame(10, 11, 11, 60, MakeAttr(14, 1), MakeAttr(14, 1), 3, 8, 2, 0);
  WriteCentred(10, " The New Brinwold Assistant Sysop Version 3.50  ");
  WriteCentred(13, " ********** From Marowind SoftWare **********");
  WriteCentred(14, DateText());
  WriteCentred(15, " Menu Time:              ");
  ClockOn(kClockPlace.column, kClockPlace.row);
  WriteCentred(18, " This Version For: Brinwold 2.8..3.1 !! ");
  WriteDirect(25, 1,
              "  Use <Arrow> keys to change selection ** <Return> to Select ** <Esc> to Exit   ",
              MakeAttr(0, 7));
}

void Farewell() {
  ClockOff();
  crt::TextBackground(kBlack);
  OpenWindow(9, 16, 8, 52, MakeAttr(0, 7), MakeAttr(1, 7), 2, 8, 2, 1);
  WriteCentred(3, " The Brinwold Assistant Sysop Version 3.50 ");
  crt::Delay(3000);
  CloseWindow();  // the farewell window
  CloseWindow();  // the bar window
  crt::ClrScr();
  crt::Delay(2500);
}

void MainLoop() {
  MainLoopDone = false;
  while (!MainLoopDone) {
    BarMenu(MainBarDef);
    int current = MainBarDef.Current;
    if (current == 0) {
      Farewell();
      MainLoopDone = true;
    } else if (current <= static_cast<int>(kMainBar.size())) {
      kMainBar[static_cast<std::size_t>(current - 1)].run();
    }
  }
}

void ShutDown() {
  crt::TextBackground(kBlack);
  crt::TextColor(kLightCyan + kBlink);  // the close messages blink
  ChangeToMenuPath();
  crt::ClrScr();
  CursorOn();
  if (ConfigFile.Close() != 0) {
    crt::WriteLn(" There was a Problem Closing BWQuen.Cfg ");
    crt::WriteLn(" Please Check This File ");
  }
  if (MenuFile.Close() != 0) {
    crt::WriteLn("There was a Problem Closing BWQuen.Mnu ");
    crt::WriteLn("Please Check This File ");
  }
  crt::ClrScr();
  crt::TextColor(kLightCyan);
  crt::WriteLn(" BWQUEN35 ** Brinwold Assistant Ver 3.50");
  crt::WriteLn(" For Brinwold Versions up to: BW3.1");
  crt::WriteLn(" From Marowind SoftWare");
  crt::Delay(3000);
  crt::ClrScr();
}

}  // namespace

const std::array<BarItem, 5> kMainBar = {{
    {.label = "BW Views", .run = ViewsMenu},
    {.label = "Run BW Prgs", .run = BbsProgramsMenu},
    {.label = "Run Your Prgs", .run = UserProgramsMenu},
    {.label = "BW Logs", .run = LogsMenu},
    {.label = "DOS Utils", .run = DosUtilitiesMenu},
}};

void RunShell(const std::vector<std::string>& args) {
  StartUnits();
  SetTextMode(args);
  StartStepDone("the units and the text mode");
  OpenDataFile(MenuFile, "Bwquen.Mnu", MenuItemRecord::kSize,
               "Unable To Locate BWQuen.Mnu Data File", "quenmenu.exe");
  OpenDataFile(ConfigFile, "BWQuen.CFG", ConfigRecord::kSize, "Unable to find BwQuen.Cfg Data File",
               "quencfg.exe");
  ReadStartRecords();
  StartStepDone("Bwquen.Mnu and BWQuen.CFG opened, their first records");
  crt::TextBackground(kBlack);
  crt::ClrScr();
  ChangeToMenuPath();
  BuildMenus();
  StartStepDone("the menu path, the menus built");
  crt::ClrScr();
  HideCursor();
  crt::TextColor(kYellow);
  crt::TextBackground(kBlack);
  crt::ClrScr();
  DrawMainScreen();
  HideCursor();
  StartStepDone("the main screen drawn");
  dos::KeepCurrentDirectory(false);
  MainLoop();
  ShutDown();
}

}  // namespace bwq::shell
