// "Run BW Prgs" and "Run Your Prgs" headless: what would run, with which
// tail, in which directory, and the windows, prompts, clock and pause around
// each run. The child itself is replaced by a recording hook.
#include "shell/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "platform/console.h"
#include "platform/dos/files.h"
#include "platform/keys.h"
#include "screen/kit.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/scoped_env.h"

namespace bwq::testing {
namespace {

using namespace bwq::shell;

// Filled inside the exec hook, so directory, clock and attribute are those in force while the
// program would be running, not those before or after it.
struct RunRecord {
  std::string program, tail, dir;
  bool batch = false, pause = false, clock = false;
  uint8_t inside_attr = 0;  // of the run's window
  std::size_t frame = 0;    // frames presented before it
};

// Keeps what the screen showed while a pause waited for its key.
class PauseDevice : public RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;
  // Wraps the object the base class hands over instead of replacing it, so the base's own suspend
  // handling and key reading still take place. The wrapper owns it and releases it when the pause
  // is over.
  std::unique_ptr<HandedOver> Suspend() override {
    struct Pause : HandedOver {
      Pause(PauseDevice& d, std::unique_ptr<HandedOver> inner)
          : HandedOver(d), device(d), counted(std::move(inner)) {}
      Key ReadKey() override {
        // Copied before the key is read, while the prompt is still up; afterwards the shell may
        // redraw.
        device.paused_screens.emplace_back(Screen().Data(), Screen().Data() + Screen().Size());
        return counted->ReadKey();
      }
      PauseDevice& device;
      std::unique_ptr<HandedOver> counted;
    };
    return std::make_unique<Pause>(*this, RecordingDevice::Suspend());
  }
  // The screen as each key was taken.
  Key TakeKey() override {
    key_screens.emplace_back(Screen().Data(), Screen().Data() + Screen().Size());
    return RecordingDevice::TakeKey();
  }
  std::vector<std::vector<uint8_t>> paused_screens;
  std::vector<std::vector<uint8_t>> key_screens;
};

// Gives each test a 15-item menu, a configuration and a hook in place of program starts. A test
// changes items or Config first, then calls Start, then RunMenu. Changes to items after Start
// reach the shell only through another WriteItems.
class LauncherTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    host.UseDevice(pause_device);
    // Cleared after the device is put in use, so that whatever the switch itself records does not
    // count towards a test.
    pause_device.frames.clear();
    pause_device.paused_screens.clear();
    pause_device.key_screens.clear();
    pause_device.suspends = pause_device.resumes = 0;
    runs.clear();
    on_run = nullptr;
    for (const char* d : {"bbs", "prog", "bin"}) std::filesystem::create_directories(root / d);
    // Items "Alpha".."Oscar" (first letters a to o), each running tool.exe
    // in c:\prog.
    items.clear();
    // The first letters differ, so a typed letter picks one item: "a" is item 1 and "o", from 'A'
    // + 14, is item 15.
    for (int i = 0; i < 15; ++i) {
      MenuItemRecord r = DefaultMenuItem();
      r.SetDisplayName(std::string(1, static_cast<char>('A' + i)) + "-item");
      r.SetFilePath("c:\\prog");
      r.SetFileName("tool.exe");
      items.push_back(r);
    }
    Config = DefaultConfig();
    Config.SetMenuPath("c:\\bw");
    Config.SetBbsPath("c:\\bbs");
    host.UseExec(
        [this](std::string_view program, std::string_view tail, const dos::ExecOptions& options) {
          // Cell 2, 2 is the first one inside the frame of the run's window, so its attribute
          // tells that window's colours.
          RunRecord r{std::string(program), std::string(tail),         dos::CurrentHostDir(),
                      options.batch,        options.pause_after,       ClockRunning(),
                      Screen().Attr(2, 2),  pause_device.frames.size()};
          // Stored before on_run is called, so a callback that rewrites the menu file cannot alter
          // the record of the run in progress.
          runs.push_back(r);
          if (on_run) on_run();
          return 0;
        });
  }

  void TearDown() override {
    // The hook captures this fixture, so it is taken out before the fixture goes away.
    host.UseExec({});
    ShellTest::TearDown();
  }

  // Writes BWQuen.Mnu from items, opens it and builds the menus on a main
  // screen with the clock running, as the main loop leaves them.
  void Start() {
    // The file has to be written before OpenExisting, which does not create it. The window count
    // is taken last, so that tests can compare against the state in which a menu routine is
    // entered.
    WriteItems();
    ASSERT_EQ(MenuFile.OpenExisting("Bwquen.Mnu", MenuItemRecord::kSize), 0);
    crt::Reset();
    InitWindows();
    BuildMenus();
    FillBlock(4, 2, 20, 78, 177, 7);
    // The clock starts at column 42 of row 16. Two digits come first, so its first colon stands at
    // column 44, the cell that tests look at to tell whether it runs.
    ClockOn(42, 16);
    windows_before = OpenWindowCount();
  }

  void WriteItems() {
    std::vector<uint8_t> bytes;
    // Records follow one another without a header, so item n of the menu is record n - 1 of the
    // file.
    for (const MenuItemRecord& r : items) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    WriteBytes(home / "BWQUEN.MNU", bytes);
  }

  // Runs a menu routine on the typed keys; the code of a fatal end, if any.
  std::optional<int> RunMenu(void (*menu)(), const std::string& keys) {
    // All keys are queued before the menu starts, so they must include the ones that leave it,
    // normally a final Esc. No value means the menu returned by itself; a fatal end arrives as an
    // exception and gives its code, with the text kept in report.
    pause_device.Type(keys);
    try {
      menu();
    } catch (const ProgramEnd& e) {
      report = e.report;
      return e.code;
    }
    return std::nullopt;
  }

  // Frames that show text at row 4 (a menu window's title).
  std::vector<const Frame*> FramesShowing(std::string_view text) const {
    std::vector<const Frame*> out;
    for (const Frame& f : pause_device.frames) {
      // The pointers lead into the device's own list of frames, so they hold only until that list
      // changes.
      if (f.Text(4, 1, 80).find(text) != std::string::npos) out.push_back(&f);
    }
    return out;
  }

  PauseDevice pause_device{host.time};
  std::vector<MenuItemRecord> items;
  std::vector<RunRecord> runs;
  std::function<void()> on_run;
  std::string report;
  int windows_before = 0;
};

const std::string kEsc = "\x1b";
// An extended key is a zero byte followed by its code. The explicit length 1 is needed, because a
// string built from "\0" alone would stop at the zero and be empty.
const std::string kDown = std::string("\0", 1) + static_cast<char>(key::kDown);
const std::string kEnd = std::string("\0", 1) + static_cast<char>(key::kEnd);

TEST_F(LauncherTest, UserEntryRunsInItsDirectoryWithItsTailAsStored) {
  // Leading blanks, quotes and shell characters must all reach the program unchanged; trimming or
  // expanding would show in the tail.
  items[1].SetParameters("  -x \"a b\" ; rm *");
  items[1].SetFileName("Tool.EXE");
  Start();
  EXPECT_FALSE(RunMenu(UserProgramsMenu, "b" + kEsc));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].program, "Tool.EXE");
  EXPECT_EQ(runs[0].tail, "  -x \"a b\" ; rm *");
  EXPECT_EQ(runs[0].dir, (root / "prog").string());
  EXPECT_FALSE(runs[0].clock);
  EXPECT_FALSE(runs[0].batch);
  EXPECT_EQ(runs[0].inside_attr, MakeAttr(14, 0));
  EXPECT_EQ(pause_device.suspends, 1);
  EXPECT_EQ(pause_device.resumes, 1);
  // Back home, every window closed, the clock on again, the main loop going on.
  EXPECT_EQ(dos::CurrentHostDir(), home.string());
  EXPECT_EQ(OpenWindowCount(), windows_before);
  EXPECT_TRUE(ClockRunning());
  EXPECT_FALSE(MainLoopDone);
  EXPECT_EQ(Screen().Attr(23, 10), 11);
  EXPECT_EQ(Cells(23, 10, 62), "       Menu of the Programs you want to Run From BWQuen       ");
  // The menu window: titles on the frame in their colours.
  auto framed = FramesShowing("< Your Prgs >");
  ASSERT_FALSE(framed.empty());
  EXPECT_EQ(framed[0]->Text(4, 31, 13), "< Your Prgs >");
  EXPECT_EQ(framed[0]->Attr(4, 31), MakeAttr(14, 1));
  EXPECT_EQ(framed[0]->Text(20, 24, 13), " ESC To Quit ");
  EXPECT_EQ(framed[0]->Attr(20, 24), MakeAttr(14, 4));
  EXPECT_EQ(framed[0]->Attr(4, 22), MakeAttr(14, 4));
  // The item text is centred: 28 columns less 6 letters leaves 11 blanks on each side.
  EXPECT_EQ(framed[0]->Text(5, 23, 28), "           A-item           ");
}

class PauseAfterTest : public LauncherTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PauseAfterTest, ShowsTheLineAndTakesOneKey) {
  const bool pause = GetParam();
  items[0].SetPauseAfter(pause);
  Start();
  // "b" is the pause's key; without a pause it chooses item 2.
  EXPECT_FALSE(RunMenu(UserProgramsMenu, "ab" + kEsc));
  ASSERT_EQ(runs.size(), pause ? 1u : 2u);
  EXPECT_EQ(runs[0].pause, pause);
  ASSERT_EQ(pause_device.paused_screens.size(), pause ? 1u : 0u);
  if (pause) {
    const std::vector<uint8_t>& s = pause_device.paused_screens[0];
    EXPECT_EQ(Cells(s, 2, 2, 35), " <<< Press Any key To Continue >>> ");
    // Row 2, column 2 is cell 80 + 1 = 81 counted from 0. Its character is at byte 162 and its
    // attribute at 163.
    EXPECT_EQ(s[((2 - 1) * 80 + 1) * 2 + 1], MakeAttr(14, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseAfterTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "pause" : "no_pause"; });

TEST_F(LauncherTest, EntryWithoutAFileStillPausesOnTheScreen) {
  items[0].SetFileName("");
  items[0].SetPauseAfter(true);
  Start();
  // "a" chooses the item, "b" answers the pause and Esc leaves the menu, so no key is left
  // pending. Since the screen was never handed over, the prompt appears among the normal frames
  // and not in paused_screens.
  EXPECT_FALSE(RunMenu(UserProgramsMenu, "ab" + kEsc));
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(pause_device.suspends, 0);
  EXPECT_EQ(pause_device.Pending(), 0u);
  auto paused = pause_device.Find([](const Frame& f) { return f.Shows(2, "Press Any key"); });
  ASSERT_NE(paused, nullptr);
  EXPECT_EQ(paused->Text(2, 2, 35), " <<< Press Any key To Continue >>> ");
}

TEST_F(LauncherTest, RecordIsReadAfreshAtEachRun) {
  Start();
  on_run = [this] {
    on_run = nullptr;
    items[0].SetFileName("other.exe");
    items[0].SetDisplayName("Changed");
    WriteItems();
  };
  EXPECT_FALSE(RunMenu(UserProgramsMenu, "aa" + kEsc));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].program, "tool.exe");
  // The file changed during the first run, so this name can only come from a second read of record
  // 1.
  EXPECT_EQ(runs[1].program, "other.exe");
  EXPECT_EQ(UserProgramsDef.Items[0], "A-item");  // the menu text waits for a restart
}

TEST_F(LauncherTest, InactiveEntryRunsNothingAndTheMenuComesBackOnIt) {
  MakeInactive(items[2]);
  Start();
  // Enter chooses the highlighted item again: still item 3, not item 1.
  EXPECT_FALSE(RunMenu(UserProgramsMenu, kDown + kDown + "\r\r" + kEsc));
  // Had the menu come back on item 1, the second Enter would have started tool.exe.
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(pause_device.suspends, 0);
  EXPECT_EQ(UserProgramsDef.Last, 0);  // Esc puts no item into Last
  EXPECT_EQ(dos::CurrentHostDir(), home.string());
  EXPECT_EQ(OpenWindowCount(), windows_before);
}

TEST_F(LauncherTest, FifteenthItemRunsTheLastRecord) {
  items[14].SetFileName("last.exe");
  Start();
  EXPECT_FALSE(RunMenu(UserProgramsMenu, kEnd + "\r" + kEsc));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].program, "last.exe");
  // Counted from 0, so item 15 is record 14.
  EXPECT_EQ(RecordCounter, 14);
}

TEST_F(LauncherTest, FilePathDecidesTheDirectory) {
  items[0].SetFilePath("");  // changes nothing: the program runs at home
  items[1].SetFilePath("C:\\PROG");
  items[2].SetFilePath("c:\\nowhere");
  Start();
  // The third path does not exist, and changing to it ends the shell with code 3. That is why the
  // keys need no Esc and only two runs are recorded.
  EXPECT_EQ(RunMenu(UserProgramsMenu, "abc"), 3);
  EXPECT_NE(report.find("Runtime error 3 at "), std::string::npos) << report;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].dir, home.string());
  EXPECT_EQ(runs[1].dir, (root / "prog").string());
}

TEST_F(LauncherTest, BatchFilesGoThroughTheInterpreter) {
  items[0].SetFileName("job.BAT");
  items[1].SetFileName("job");
  items[1].SetBatchStart(true);
  Start();
  // The extension counts in either case, and the batch flag works for a name without one. The
  // third item has neither and starts directly.
  EXPECT_FALSE(RunMenu(UserProgramsMenu, "abc" + kEsc));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[0].batch);
  EXPECT_TRUE(runs[1].batch);
  EXPECT_FALSE(runs[2].batch);
}

TEST_F(LauncherTest, MenuScreenAfterARunIsTheScreenBeforeIt) {
  Start();
  EXPECT_FALSE(RunMenu(UserProgramsMenu, kDown + "\r" + kEsc));
  ASSERT_EQ(runs.size(), 1u);
  // Down; then Enter before the run and Esc after it.
  ASSERT_EQ(pause_device.key_screens.size(), 3u);
  // Screen 1 was taken at the Enter that starts the run and screen 2 at the Esc after it.
  // Comparing them whole covers the attributes too, and with them the highlighted item.
  const std::vector<uint8_t>& before = pause_device.key_screens[1];
  const std::vector<uint8_t>& after = pause_device.key_screens[2];
  EXPECT_EQ(Cells(before, 4, 31, 13), "< Your Prgs >");
  EXPECT_EQ(before, after);
  // The clock stayed off: its cells are the window's, not digits.
  EXPECT_NE(after[((16 - 1) * 80 + 44 - 1) * 2], ':');
}

TEST_F(LauncherTest, BoardProgramsRunInTheBoardDirectory) {
  // This PATH holds no Command.Com, so the command processor comes out as the one named by SHELL.
  ScopedEnv path{"PATH", (root / "bin").string()};
  ScopedEnv shell{"SHELL", (root / "bin" / "fakesh").string()};
  WriteBytes(root / "bin" / "fakesh", {'#', '!'});
  chmod((root / "bin" / "fakesh").c_str(), 0755);
  const std::string sh = (root / "bin" / "fakesh").string();
  Start();
  std::string keys = "\r";
  // One Down per item is enough only because the menu comes back on the item just run; if it
  // returned to the top, item 2 would be run again and again.
  for (int i = 2; i <= 12; ++i) keys += kDown + "\r";
  EXPECT_FALSE(RunMenu(BbsProgramsMenu, keys + kEsc));
  // Items 1 and 10 both start the command processor, the first with a batch file to carry out, the
  // other with an empty tail. The rest are started by name.
  const std::pair<std::string, std::string> want[] = {
      {sh, "/C bw.bat"},   {"bwfiles.exe", ""},
      {"vandt.exe", ""},   {"mkbwmenu.exe", ""},
      {"bwlog.com", ""},   {"mkbwfbbs.exe", ""},
      {"bwbwadd.exe", ""}, {"Quenmenu.exe", ""},
      {"Quencfg.exe", ""}, {sh, ""},
      {"sorvit.exe", ""},  {"tvset36.exe", ""},
  };
  // Stops the test on a wrong count, since the loop below indexes want by run and would read past
  // its end.
  ASSERT_EQ(runs.size(), 12u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i + 1));
    EXPECT_EQ(runs[i].program, want[i].first);
    EXPECT_EQ(runs[i].tail, want[i].second);
    EXPECT_EQ(runs[i].dir, (root / "bbs").string());
    EXPECT_FALSE(runs[i].clock);
    EXPECT_EQ(runs[i].inside_attr, MakeAttr(11, 0));
  }
  EXPECT_EQ(dos::CurrentHostDir(), home.string());
  EXPECT_EQ(OpenWindowCount(), windows_before);
  EXPECT_TRUE(ClockRunning());
  EXPECT_EQ(Screen().Attr(23, 10), 1);
  EXPECT_EQ(Screen().Char(23, 20), 'M');
  // While the menu is still open after a run, the clock runs again.
  auto framed = FramesShowing("< Brinwold >");
  ASSERT_FALSE(framed.empty());
  const Frame* after_first = nullptr;
  // Starts at the number of frames already shown when the first program ran, so the frame found is
  // one drawn after that run.
  for (std::size_t i = runs[0].frame; i < pause_device.frames.size() && !after_first; ++i) {
    if (pause_device.frames[i].Text(4, 17, 12) == "< Brinwold >")
      after_first = &pause_device.frames[i];
  }
  ASSERT_NE(after_first, nullptr);
  EXPECT_EQ(after_first->Char(16, 44), ':');
  EXPECT_EQ(framed[0]->Text(4, 17, 12), "< Brinwold >");
  EXPECT_EQ(framed[0]->Attr(4, 17), MakeAttr(14, 1));
  EXPECT_EQ(framed[0]->Text(17, 15, 15), " <Esc> to Quit ");
  EXPECT_EQ(framed[0]->Attr(17, 15), MakeAttr(14, 4));
}

TEST_F(LauncherTest, CommandProcessorIsSearchedForFromTheMenuDirectory) {
  ScopedEnv shell{"SHELL", (root / "bin" / "fakesh").string()};
  WriteBytes(root / "bin" / "fakesh", {'#', '!'});
  chmod((root / "bin" / "fakesh").c_str(), 0755);
  std::filesystem::create_directories(root / "dos");
  WriteBytes(root / "dos" / "COMMAND.COM", {'M', 'Z'});
  {
    ScopedEnv path{"PATH", (root / "bin").string()};
    EXPECT_EQ(FindCommandProcessor(), (root / "bin" / "fakesh").string());
  }
  {
    ScopedEnv path{"PATH", (root / "bin").string() + ":" + (root / "dos").string()};
    // A Command.Com on the PATH wins over SHELL. The file is found whatever its case, but the
    // result spells the name as it was searched for.
    EXPECT_EQ(FindCommandProcessor(), (root / "dos" / "Command.Com").string());
    // One in the menu directory is named without a directory.
    WriteBytes(home / "command.com", {'M', 'Z'});
    EXPECT_EQ(FindCommandProcessor(), "Command.Com");
  }
}

TEST_F(LauncherTest, BoardDirectoryThatDoesNotExistEndsTheShell) {
  Config.SetBbsPath("c:\\gone");
  Start();
  // Enter alone is enough, because the failed directory change ends the shell before any program
  // is started.
  EXPECT_EQ(RunMenu(BbsProgramsMenu, "\r"), 3);
  EXPECT_TRUE(runs.empty());
}

TEST_F(LauncherTest, EmptyProgramRunsNothing) {
  Start();
  // The globals are set directly because RunBbsProgram takes its program and tail from them. A
  // tail left without a program must not start anything, and windows, directory and clock must end
  // up as they were.
  ProgramToRun.clear();
  ProgramTail = "/C bw.bat";
  RunBbsProgram();
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(OpenWindowCount(), windows_before);
  EXPECT_EQ(dos::CurrentHostDir(), home.string());
  EXPECT_TRUE(ClockRunning());
}

}  // namespace
}  // namespace bwq::testing
