// The "DOS Utils" pull-down and its utilities, driven headless: scripted
// keys, virtual time, a fake DOS clock, temporary directories for the
// shell's, the board's and the work directory, and drives mapped into them.
//
// A script that runs out of keys stops the dialog where it waits (OutOfKeys),
// so a test can read the screen of a utility while it is open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos/disks.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/paths.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/kit.h"
#include "shell/clock.h"
#include "shell/shell_state.h"
#include "tests/support/fake_disks.h"
#include "tests/support/fake_dos_clock.h"
#include "tests/support/headless_host.h"
#include "tests/support/param_name.h"
#include "tests/support/scratch.h"
#include "tests/support/screen_rows.h"

namespace bwq::shell {
namespace {

namespace fs = std::filesystem;
using bwq::testing::BoxIs;
using bwq::testing::ParamName;
using bwq::testing::ReadAll;
using bwq::testing::RowText;
using bwq::testing::WriteAll;

// Cuts trailing blanks only. Leading blanks stay, which is why most expected lines below begin
// with a space, and a row of nothing but blanks becomes the empty string.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Rows top..bottom of columns left..right, trailing blanks cut.
std::vector<std::string> Lines(int top, int bottom, int left, int right) {
  std::vector<std::string> out;
  // Both ends are inclusive, so element 0 is row top and element i is row top + i.
  for (int r = top; r <= bottom; ++r) out.push_back(Trimmed(RowText(r, left, right)));
  return out;
}

bool ScreenShows(const std::string& text) {
  // The text must lie within a single row of the 25; one that wraps onto the next row is not
  // found.
  for (int r = 1; r <= 25; ++r) {
    if (RowText(r).find(text) != std::string::npos) return true;
  }
  return false;
}

// The pull-down as the shell builds it.
void FillDosUtilitiesDef() {
  MenuDef& m = DosUtilitiesDef;
  // The definition is a global that the menu itself changes (Current moves with the bar), so it is
  // reset here, or one test's choice would carry over into the next.
  m = MenuDef{};
  const char* items[] = {"Ck Free Space On Drive", "Copy A File",        "Not Used",
                         "Make A Directory",       "Remove A Directory", "Delete A File",
                         "Rename A File",          "Set System Date",    "Set System Time",
                         "Ck Environment Settings"};
  // Items is filled from 0, while Current counts from 1: Items[3], "Make A Directory", is chosen
  // with Current = 4.
  for (int i = 0; i < 10; ++i) m.Items[i] = items[i];
  m.Count = 10;
  // One character for each item, in order. The single 0 is the third, which switches off "Not
  // Used".
  m.Flags = "1101111111";
  m.SelAttr = MakeAttr(0, 7);
  m.HotAttr = MakeAttr(15, 1);
  // Set before the next line, which copies it into the menu's own colour for switched-off items.
  DisabledAttr = MakeAttr(11, 1);
  m.OffAttr() = DisabledAttr;
  m.SelStyle() = 1;
  m.HotKeys = true;
}

class DosUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("bwq-utils");
    dir_ = scratch_->path();
    for (const char* sub : {"menu", "bbs", "work", "k", "l"}) fs::create_directory(dir_ / sub);
    old_cwd_ = fs::current_path();
    fs::current_path(dir_ / "menu");
    // The three directories on drive B, so that they fit their fields
    // whatever the length of the temporary directory's name.
    dos::SetDriveTable("B=" + dir_.string() + ";K=" + (dir_ / "k").string() +
                       ";L=" + (dir_ / "l").string());
    Config = ConfigRecord{};
    Config.SetMenuPath("B:\\MENU");
    Config.SetBbsPath("B:\\BBS");
    Config.SetWorkPath("B:\\WORK");
    FillDosUtilitiesDef();
    MainLoopDone = false;
    crt::Reset();
    InitWindows();
    clock_ = std::make_unique<dos::FakeDosClock>(dos::Date{1991, 3, 5, 2}, dos::Time{10, 0, 0, 0});
    host_.UseClock(clock_.get());
    disks_ = dos::FakeDisks{};
    host_.UseDisks(&disks_);
    ClockOn(42, 16);
    HideCursor();
  }
  void TearDown() override {
    ClockOff();
    host_.UseClock(nullptr);
    host_.UseDisks(nullptr);
    fs::current_path(old_cwd_);
    dos::SetDriveTable("");
    scratch_.reset();
  }

  // Chooses item n with Enter, types keys, and runs until the script ends.
  void RunUntilOutOfKeys(int item, const std::string& keys) {
    // Puts the bar on the item beforehand, so the leading Enter in the script picks it without any
    // arrow keys.
    DosUtilitiesDef.Current = static_cast<int16_t>(item);
    host_.device.Type("\r" + keys);
    // Taken before the menu opens, so Elapsed() includes whatever virtual time the menu and the
    // utility's windows take to appear.
    start_ms_ = host_.time.now_ms;
    // The exception leaves the windows open and the screen as it stood, which is what the callers
    // examine.
    EXPECT_THROW(DosUtilitiesMenu(), OutOfKeys);
  }
  // Chooses item n, types keys, then leaves the menu with Esc.
  void RunAndLeave(int item, const std::string& keys) {
    DosUtilitiesDef.Current = static_cast<int16_t>(item);
    // The final Esc is meant for the pull-down, once the utility has returned to it. If the
    // utility asks for more answers than keys holds, it swallows the Esc and the run ends in
    // OutOfKeys.
    host_.device.Type("\r" + keys + "\x1b");
    DosUtilitiesMenu();
    // Nothing pending means that the script was read right up to its last key.
    EXPECT_EQ(host_.device.Pending(), 0u);
  }
  // Virtual milliseconds since the last run started.
  int64_t Elapsed() { return host_.time.now_ms - start_ms_; }

  // Runs the environment utility in a child whose environment make_env sets
  // up, and compares the rows from `from` there; the child's exit code is
  // the verdict.
  void ExpectEnvironmentScreen(const std::function<void()>& make_env, int from,
                               const std::vector<std::string>& want) {
    // The death test runs its statement in a child process, so clearing the environment there does
    // not touch the test program's own. Both the exit code 0 and the text on stderr are needed to
    // pass.
    EXPECT_EXIT(EnvironmentChild(make_env, from, want), ::testing::ExitedWithCode(0), "screen ok");
  }
  [[noreturn]] void EnvironmentChild(const std::function<void()>& make_env, int from,
                                     const std::vector<std::string>& want) {
    ::clearenv();
    // Called after the environment is emptied, so the child has just the strings that make_env
    // sets.
    make_env();
    // With no keys after the Enter, the utility prints its list and stops at the prompt for
    // Return, with the list still on the screen.
    RunUntilOutOfKeys(10, "");
    // The range is inclusive, hence the - 1: with from = 2 and 7 wanted lines it reads rows 2 to
    // 8. Columns 2 to 79 leave out the window's frame.
    std::vector<std::string> got = Lines(from, from + static_cast<int>(want.size()) - 1, 2, 79);
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (got[i] != want[i]) {
        // i + from is the row on the screen, not the index into want.
        std::fprintf(stderr, "row %zu: got |%s| want |%s|\n", i + from, got[i].c_str(),
                     want[i].c_str());
        // _Exit runs no destructors and no exit handlers, so the child leaves the scratch
        // directory, which the parent still uses, in place.
        std::_Exit(1);
      }
    }
    std::fprintf(stderr, "screen ok\n");
    std::_Exit(0);
  }

  // Supplies the scripted keyboard (device) and the virtual time. As the first member it is
  // destroyed last, after the objects below.
  HeadlessHost host_;
  std::unique_ptr<dos::FakeDosClock> clock_;
  dos::FakeDisks disks_;
  std::optional<testing::ScratchDir> scratch_;  // made afresh by each SetUp
  fs::path dir_;
  fs::path old_cwd_;
  int64_t start_ms_ = 0;
};

// The banner lies outside the menu's window and so outlives it: 62 characters in columns 10 to 71
// of row 23, in attribute 14, yellow on black.
TEST_F(DosUtilitiesTest, EscClosesTheMenuKeepsTheBannerAndPutsTheClockBack) {
  host_.device.Type("\x1b");
  DosUtilitiesMenu();
  EXPECT_EQ(RowText(23, 10, 71), "        Menu of Dos Utilities Built into BWQuen 3.50          ");
  EXPECT_EQ(Screen().Attr(23, 10), 14);
  EXPECT_EQ(OpenWindowCount(), 0);
  // Esc leaves the pull-down only; the shell's main loop is to go on.
  EXPECT_FALSE(MainLoopDone);
  EXPECT_TRUE(ClockRunning());
  EXPECT_EQ(fs::current_path(), dir_ / "menu");
}

// No key is typed at all, so the menu itself runs out of keys and its window can be read while
// open.
TEST_F(DosUtilitiesTest, TheMenuWindowHasItsTitles) {
  EXPECT_THROW(DosUtilitiesMenu(), OutOfKeys);
  EXPECT_EQ(OpenWindowCount(), 1);
  // Box rows 4..15, columns 48..72: centre column 48 + 12 - 9.
  EXPECT_EQ(RowText(4, 51, 68), "< Utilities Menu >");
  EXPECT_EQ(Screen().Attr(4, 51), MakeAttr(14, 1));
  // Unlike the top title this one is not centred: it starts two columns in from the left edge, 48
  // + 2 = 50, and its 15 characters end at column 64.
  EXPECT_EQ(RowText(15, 50, 64), " <Esc> to Quit ");
  EXPECT_EQ(Screen().Attr(15, 50), MakeAttr(14, 4));
}

TEST_F(DosUtilitiesTest, UpAndDownStepOverNotUsed) {
  // One step down from item 2 would be item 3, which is switched off, so the bar has to land on 4.
  DosUtilitiesDef.Current = 2;
  host_.device.TypeExtended(key::kDown);
  host_.device.Type("\r");
  EXPECT_THROW(DosUtilitiesMenu(), OutOfKeys);
  EXPECT_TRUE(ScreenShows("[ Make Directory ]"));
  EXPECT_EQ(DosUtilitiesDef.Current, 4);
}

// Every utility's windows, directory, clock and cursor while its dialog
// waits for the first answer.
struct UtilityScreenCase {
  int item;
  // The backdrop is a full-screen window behind the utility's own; without it, the two fields that
  // follow are not looked at.
  const char* back_title;  // nullptr: one window only
  uint8_t back_title_attr;
  // Character code that fills the backdrop. In code page 437, 176 to 178 are the light, medium and
  // dark shade blocks.
  uint8_t fill;
  // Outer size, frame included, with the upper left corner counted from 1. Item 1 at 3, 4 with 21
  // by 74 covers rows 3 to 23 and columns 4 to 77, so its inside is rows 4 to 22 and columns 5 to
  // 76.
  int row, col, height, width;
  uint8_t text_attr;
  const char* title;
  uint8_t title_attr;
  // Subdirectory of the scratch directory that is the working directory while the dialog waits;
  // names typed without a path are looked up there.
  const char* dir;
  bool cursor;
};
// Item 3 is left out because it cannot be chosen. Item 4's backdrop title has a leading blank: its
// 22 characters start at column 30 and the 21 of the others at 31, so the "<" stands in column 31
// either way.
const UtilityScreenCase kUtilityScreenCases[] = {
    {1, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 177, 3, 4, 21, 74, MakeAttr(11, 1),
     "[ Free Space On Drive ]", MakeAttr(14, 1), "menu", false},
    {2, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 178, 3, 5, 19, 70, MakeAttr(14, 1), nullptr, 0,
     "menu", true},
    {4, " < MAROWIND SOFTWARE >", MakeAttr(14, 0), 176, 3, 3, 21, 75, MakeAttr(11, 0),
     "[ Make Directory ]", MakeAttr(11, 4), "bbs", true},
    {5, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 177, 3, 4, 20, 74, MakeAttr(10, 0),
     "[ Remove Directory ]", MakeAttr(14, 1), "work", true},
    {6, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 'E', 5, 5, 15, 50, MakeAttr(11, 4),
     "[ Delete File ]", MakeAttr(14, 4), "bbs", true},
    {7, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 'E', 5, 5, 15, 50, MakeAttr(11, 4),
     "[ Rename File ]", MakeAttr(14, 4), "bbs", true},
    {8, nullptr, 0, 0, 1, 1, 25, 80, MakeAttr(14, 0), "< Marowind Brinwold Assistant Help Screen >",
     MakeAttr(11, 0), "menu", true},
    {9, nullptr, 0, 0, 1, 1, 25, 80, MakeAttr(14, 0), nullptr, 0, "menu", true},
    {10, nullptr, 0, 0, 1, 1, 25, 80, MakeAttr(14, 0), " Environment Settings ", MakeAttr(14, 0),
     "menu", false},
};

class UtilityScreenTest : public DosUtilitiesTest,
                          public ::testing::WithParamInterface<UtilityScreenCase> {};

TEST_P(UtilityScreenTest, EachUtilityOpensItsWindowsDirectoryClockAndCursor) {
  const UtilityScreenCase& c = GetParam();
  // Item 10 would print the environment and wait at its last line; stop
  // it at the first key instead.
  RunUntilOutOfKeys(c.item, "");
  // The pull-down stays open beneath the utility, so it counts as one: with a backdrop and an
  // inner window that makes three, with a single window two.
  EXPECT_EQ(OpenWindowCount(), c.back_title ? 3 : 2);
  // Both halves are rounded down separately. "[ Free Space On Drive ]" has 23 characters, so in
  // the window at column 4 with width 74 it starts at 4 + 37 - 11 = 30.
  auto centred = [](int col, int width, const std::string& t) {
    return col + width / 2 - static_cast<int>(t.size()) / 2;
  };
  if (c.back_title) {
    int tc = centred(1, 80, c.back_title);
    EXPECT_EQ(RowText(1, tc, tc + static_cast<int>(std::string(c.back_title).size()) - 1),
              c.back_title);
    EXPECT_EQ(Screen().Attr(1, tc), c.back_title_attr);
    EXPECT_EQ(Screen().Char(2, 2), c.fill);
    EXPECT_EQ(Screen().Attr(2, 2), 7);
    // Only the character is compared in this corner: the shadow of item 1's window covers rows 4
    // to 24 and columns 6 to 79, so it recolours this cell but leaves the fill character.
    EXPECT_EQ(Screen().Char(24, 79), c.fill);
    // The inner window's shadow: one row down, two columns right.
    EXPECT_EQ(Screen().Attr(c.row + c.height, c.col + c.width), 8);
  }
  if (c.title) {
    int tc = centred(c.col, c.width, c.title);
    EXPECT_EQ(RowText(c.row, tc, tc + static_cast<int>(std::string(c.title).size()) - 1), c.title);
    EXPECT_EQ(Screen().Attr(c.row, tc), c.title_attr);
  }
  // The last cell inside the frame: row + height - 1 would be the frame itself. For item 1 this is
  // row 22, column 76.
  EXPECT_EQ(Screen().Attr(c.row + c.height - 2, c.col + c.width - 2), c.text_attr);
  // SetUp had the clock running, so the menu or the utility has stopped it for as long as the
  // dialog is open.
  EXPECT_FALSE(ClockRunning());
  EXPECT_EQ(Screen().CursorVisible(), c.cursor);
  EXPECT_EQ(fs::current_path(), dir_ / c.dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, UtilityScreenTest, ::testing::ValuesIn(kUtilityScreenCases),
                         [](const auto& p) {
                           return ParamName(p.index, "item" + std::to_string(p.param.item));
                         });

// Every utility, run to its end: the directory is the shell's again, the
// windows are closed, the cursor hidden, and the clock back once the menu
// is left.
struct UtilityEndCase {
  int item;
  // Answers between the Enter that picks the item and the Esc that leaves the menu; RunAndLeave
  // adds those two.
  const char* keys;
};
// Good and bad endings are mixed: item 2 names a source that does not exist, items 5 to 7 a
// missing directory or file, and item 4 succeeds. Item 7 has one name only, since a missing file
// brings no question for a new one. The last Return answers the closing prompt.
const UtilityEndCase kUtilityEndCases[] = {
    {1, "0\rq\r"},          {2, "y\ra\rb\r\r"},  {4, "new\r\r"},
    {5, "nothing\r\r"},     {6, "nothing\r\r"},  {7, "nothing\r\r"},
    {8, "1991\r3\r6\rq\r"}, {9, "9\r5\r0\rQ\r"}, {10, "\r"},
};

class UtilityEndTest : public DosUtilitiesTest,
                       public ::testing::WithParamInterface<UtilityEndCase> {};

// RunAndLeave expects no exception, so a utility that waits for one more key than its script holds
// fails here as well.
TEST_P(UtilityEndTest, EachUtilityEndsInTheShellsDirectoryWithItsWindowsClosed) {
  const UtilityEndCase& c = GetParam();
  RunAndLeave(c.item, c.keys);
  EXPECT_EQ(fs::current_path(), dir_ / "menu");
  EXPECT_EQ(OpenWindowCount(), 0);
  EXPECT_FALSE(Screen().CursorVisible());
  EXPECT_TRUE(ClockRunning());
  EXPECT_FALSE(MainLoopDone);
}

INSTANTIATE_TEST_SUITE_P(Cases, UtilityEndTest, ::testing::ValuesIn(kUtilityEndCases),
                         [](const auto& p) {
                           return ParamName(p.index, "item" + std::to_string(p.param.item));
                         });

TEST_F(DosUtilitiesTest, AMissingBoardDirectoryEndsTheShell) {
  // Item 6 works in the board's directory, so it has to change to this one, which does not exist.
  Config.SetBbsPath("B:\\MISSING");
  DosUtilitiesDef.Current = 6;
  host_.device.Type("\r");
  // Caught by hand because the exit code and the report are both examined. The script ends after
  // the Enter, so the failure must come before the first question; otherwise OutOfKeys would
  // escape and fail the test.
  try {
    DosUtilitiesMenu();
    FAIL() << "the shell went on";
  } catch (const ProgramEnd& end) {
    // DOS error 3 is "path not found".
    EXPECT_EQ(end.code, 3);
    // rfind from position 0 tests for a prefix, so whatever follows "at" may vary.
    EXPECT_EQ(end.report.rfind("Runtime error 3 at ", 0), 0u) << end.report;
  }
}

// --- Free space ---

// Inside of the free-space window: rows 4..22, columns 5..76.
std::vector<std::string> FreeSpaceLines() {
  return Lines(4, 22, 5, 76);
}

struct FreeSpaceDriveCase {
  const char* typed;
  const char* name;  // nullptr: no name, the next line's blanks follow on
  // The three figures are kept as text and compared digit by digit. The used figure is size less
  // free: 4194304 - 1048576 = 3145728. For the missing drive both are -1, which gives 0.
  const char* free_bytes;
  const char* size_bytes;
  const char* used_bytes;
};
// Figures past 32 bits, an empty disk, a full one, and a missing drive.
const FreeSpaceDriveCase kFreeSpaceDriveCases[] = {
    {"0", "Current", "1048576", "4194304", "3145728"},
    {"11", "K", "4398046511104", "8796093022208", "4398046511104"},
    {"12", nullptr, "0", "65536", "65536"},
    {"3", "C", "65536", "65536", "0"},
    {"5", "E", "-1", "-1", "0"}};

class FreeSpaceDriveTest : public DosUtilitiesTest,
                           public ::testing::WithParamInterface<FreeSpaceDriveCase> {};

TEST_P(FreeSpaceDriveTest, FreeSpaceNamesTheDriveAndShowsItsFigures) {
  const FreeSpaceDriveCase& c = GetParam();
  // The arguments are drive number, free bytes and size. The fixture installed a pointer to
  // disks_, so figures set now are seen by the utility. Drive 5 is deliberately given none, to
  // stand for a missing drive.
  disks_.Set(0, 1048576, 4194304);
  disks_.Set(11, 4398046511104, 8796093022208);
  disks_.Set(12, 0, 65536);
  disks_.Set(3, 65536, 65536);
  RunUntilOutOfKeys(1, std::string(c.typed) + "\r");
  std::vector<std::string> want = {" Corresponding Drive Numbers",
                                   " Current=0,A=1,B=2,C=3,D=4,E=5....K=11", "",
                                   std::string(" Enter Drive To Check: ") + c.typed, ""};
  // A named drive is followed by a blank line. Drive 12 has no name and no blank line, so its
  // figures start one row higher, in row 10 instead of 11.
  if (c.name) {
    want.push_back(std::string(" Please Wait, Checking Drive ") + c.name);
    want.push_back("");
  } else {
    want.push_back(" Please Wait, Checking Drive");
  }
  want.push_back(std::string(" Your Drive Has.......... ") + c.free_bytes + " Bytes free");
  want.push_back(std::string(" Total Disk Size......... ") + c.size_bytes + " Bytes");
  want.push_back(std::string(" Amount Of Disk Used..... ") + c.used_bytes + " Bytes");
  want.push_back("***************************************");
  want.push_back("");
  want.push_back(" Enter Choice:  <Q> Quit   <A> Another Drive...>");
  EXPECT_TRUE(BoxIs(4, 5, 76, want));
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeSpaceDriveTest, ::testing::ValuesIn(kFreeSpaceDriveCases),
                         [](const auto& p) { return ParamName(p.index, p.param.typed); });

struct FreeSpaceAgainCase {
  const char* answer;
  bool again;
};
// Only an answer that begins with q in either case ends the utility; an empty answer or an unknown
// letter counts as another drive.
const FreeSpaceAgainCase kFreeSpaceAgainCases[] = {{"a", true}, {"A", true},  {"x", true},
                                                   {"", true},  {"q", false}, {"Quit", false}};

class FreeSpaceAgainTest : public DosUtilitiesTest,
                           public ::testing::WithParamInterface<FreeSpaceAgainCase> {};

TEST_P(FreeSpaceAgainTest, FreeSpaceAsksForAnotherDriveUnlessQuit) {
  const FreeSpaceAgainCase& c = GetParam();
  RunUntilOutOfKeys(1, std::string("3\r") + c.answer + "\r");
  // The heading back in the window's first line, with no answer after the question, shows that the
  // dialog started over in a cleared window and did not go on below the old figures.
  if (c.again) {
    EXPECT_EQ(OpenWindowCount(), 3);
    EXPECT_EQ(FreeSpaceLines()[0], " Corresponding Drive Numbers");
    EXPECT_EQ(FreeSpaceLines()[3], " Enter Drive To Check:");
  } else {
    // The utility has closed its two windows, and the script ran out in the menu instead.
    EXPECT_EQ(OpenWindowCount(), 1);  // back in the pull-down
    EXPECT_EQ(fs::current_path(), dir_ / "menu");
  }
}

// GoogleTest needs distinct, non-empty test names of letters, digits and underscores. One of the
// answers is empty, so the index is passed along with the text.
INSTANTIATE_TEST_SUITE_P(Cases, FreeSpaceAgainTest, ::testing::ValuesIn(kFreeSpaceAgainCases),
                         [](const auto& p) { return ParamName(p.index, p.param.answer); });

TEST_F(DosUtilitiesTest, FreeSpaceAsksAgainForANumberThatIsNoDrive) {
  // Four refusals in a row: no number, one too large, a negative one and an empty line. Only 11 is
  // taken, and it is drive K.
  RunUntilOutOfKeys(1, "x\r300\r-1\r\r11\r");
  EXPECT_TRUE(ScreenShows(" Please Wait, Checking Drive K"));
}

// --- Copy ---

struct CopyKeepCase {
  const char* answer;
  bool keep;
};
// Anything that does not begin with y, the empty answer included, means that the source is erased
// after the copy.
const CopyKeepCase kCopyKeepCases[] = {{"Y", true},  {"y", true}, {"yes", true}, {"N", false},
                                       {"n", false}, {"", false}, {"x", false}};

class CopyKeepTest : public DosUtilitiesTest, public ::testing::WithParamInterface<CopyKeepCase> {};

TEST_P(CopyKeepTest, CopyKeepsTheSourceOnlyForYes) {
  const CopyKeepCase& c = GetParam();
  WriteAll(dir_ / "menu" / "a.txt", "the file");
  // The answers come in the order of the questions: keep or not, source, destination. Both names
  // are relative and so lie in the shell's directory, where this utility works.
  RunUntilOutOfKeys(2, std::string(c.answer) + "\ra.txt\rb.txt\r");
  // Inside: rows 4..20, columns 6..73.
  EXPECT_TRUE(BoxIs(4, 6, 73,
                    {Trimmed(std::string(" Keep File After Copy <Y/N>? ") + c.answer), "",
                     " Enter Path & File Name to Copy:", " ...> a.txt", "",
                     " Enter Path & New(or Same) File Name To Copy To:", " ...> b.txt",
                     " File Successfully Copied", "", " Press <Return> to Return to Menu", ""}));
  EXPECT_EQ(fs::exists(dir_ / "menu" / "a.txt"), c.keep);
  EXPECT_EQ(ReadAll(dir_ / "menu" / "b.txt"), "the file");
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyKeepTest, ::testing::ValuesIn(kCopyKeepCases),
                         [](const auto& p) { return ParamName(p.index, p.param.answer); });

// The parameter is the destination name, once as the source is spelled and once in capitals, which
// DOS takes for the same file.
class CopyOntoItselfTest : public DosUtilitiesTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(CopyOntoItselfTest, FailsAndChangesNothing) {
  const char* dest = GetParam();
  WriteAll(dir_ / "menu" / "a.txt", "the file");
  // Answering n is the dangerous case: if the copy onto itself counted as done, erasing the source
  // would then destroy the only file.
  RunUntilOutOfKeys(2, std::string("n\ra.txt\r") + dest + "\r");
  // Row 11 is the eighth line inside the window, where a successful copy reports itself.
  EXPECT_EQ(Trimmed(RowText(11, 6, 73)), " Copy Failed !!!");
  EXPECT_EQ(ReadAll(dir_ / "menu" / "a.txt"), "the file");
  // Exactly one entry means that neither a separate A.TXT nor a temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "menu"), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyOntoItselfTest, ::testing::Values("a.txt", "A.TXT"),
                         [](const auto& p) { return ParamName(p.index, p.param); });

// --- Directories ---

// What a dialog of two windows takes before it asks: the backdrop's 200 ms
// and the window growing from its centre.
constexpr int64_t kTwoWindowsMs = 235;

TEST_F(DosUtilitiesTest, MakeDirectoryWorksInTheBoardsDirectory) {
  RunUntilOutOfKeys(4, "new\r");
  // Success adds no pause to the time the windows take; only the refusal in the next test does.
  EXPECT_EQ(Elapsed(), kTwoWindowsMs);
  EXPECT_TRUE(fs::is_directory(dir_ / "bbs" / "new"));
  // Inside: rows 4..22, columns 4..76.
  EXPECT_TRUE(BoxIs(4, 4, 76,
                    {" Enter Path and Name of Directory(IE: d:\\bw\\new)", " ...> new",
                     " Directory Created", "", " Press <Return> to Return to Menu"}));
}

TEST_F(DosUtilitiesTest, MakeDirectoryThatExistsIsRefusedFor750Ms) {
  fs::create_directory(dir_ / "bbs" / "new");
  RunUntilOutOfKeys(4, "new\r");
  // The comparison starts at row 6, below the question in row 4 and the typed name in row 5.
  EXPECT_TRUE(
      BoxIs(6, 4, 76, {" Unable to Make Directory", "", " Press <Return> to Return to Menu"}));
  EXPECT_EQ(Elapsed(), kTwoWindowsMs + 750);
}

TEST_F(DosUtilitiesTest, RemoveDirectoryWorksInTheWorkDirectory) {
  fs::create_directory(dir_ / "work" / "old");
  RunUntilOutOfKeys(5, "old\r");
  // The pauses are the other way round from making a directory: here success waits 750 ms and, as
  // the next test checks, failure does not wait.
  EXPECT_EQ(Elapsed(), kTwoWindowsMs + 750);
  EXPECT_FALSE(fs::exists(dir_ / "work" / "old"));
  // Inside: rows 4..21, columns 5..76.
  EXPECT_TRUE(BoxIs(4, 5, 76,
                    {" Enter Path and Name of Directory To Delete", " ...> old",
                     " Directory Removed", "", " Press <Return> to Return to Menu"}));
}

TEST_F(DosUtilitiesTest, RemoveDirectoryOutsideTheWorkDirectoryIsRefused) {
  // A directory of the same name elsewhere makes the test meaningful: had the name been looked up
  // in the board's directory, this one would be gone.
  fs::create_directory(dir_ / "bbs" / "old");  // not where the names are taken from
  RunUntilOutOfKeys(5, "old\r");
  EXPECT_TRUE(fs::exists(dir_ / "bbs" / "old"));
  EXPECT_TRUE(BoxIs(6, 5, 76, {" Unable to Remove Directory"}));
  EXPECT_EQ(Elapsed(), kTwoWindowsMs);
}

// --- Delete and rename ---

// Inside of the file windows: rows 6..18, columns 6..53.
std::vector<std::string> FileLines() {
  return Lines(6, 18, 6, 53);
}

TEST_F(DosUtilitiesTest, DeleteErasesAFileOfTheBoardsDirectory) {
  WriteAll(dir_ / "bbs" / "old.log", "x");
  // A namesake in the shell's directory, which must survive: the typed name belongs to the board's
  // directory alone.
  WriteAll(dir_ / "menu" / "old.log", "x");
  RunUntilOutOfKeys(6, "old.log\r");
  EXPECT_EQ(Elapsed(), kTwoWindowsMs);
  EXPECT_FALSE(fs::exists(dir_ / "bbs" / "old.log"));
  EXPECT_TRUE(fs::exists(dir_ / "menu" / "old.log"));
  EXPECT_TRUE(BoxIs(6, 6, 53,
                    {"", " Please Enter Path and File To Delete:", " ...> old.log", "",
                     " Press <Return> to Return to Menu", ""}));
}

TEST_F(DosUtilitiesTest, DeleteOfAMissingFileSaysSoFor2Seconds) {
  RunUntilOutOfKeys(6, "old.log\r");
  EXPECT_TRUE(BoxIs(9, 6, 53,
                    {" Sorry This file does not exist", " Exiting to Main Menu", "",
                     " Press <Return> to Return to Menu", ""}));
  EXPECT_EQ(Elapsed(), kTwoWindowsMs + 2000);
}

// A read-only file counts as missing and stays, whoever runs the shell.
TEST_F(DosUtilitiesTest, DeleteLeavesAReadOnlyFile) {
  WriteAll(dir_ / "bbs" / "keep.log", "x");
  // POSIX lets a file be unlinked if its directory is writable, whatever the file's own mode, so a
  // plain delete would succeed. The utility has to look at the mode itself to behave as DOS does.
  fs::permissions(dir_ / "bbs" / "keep.log", fs::perms::owner_read | fs::perms::group_read);
  RunUntilOutOfKeys(6, "keep.log\r");
  EXPECT_TRUE(fs::exists(dir_ / "bbs" / "keep.log"));
  // Element 3 is row 9, the line below the typed name.
  EXPECT_EQ(FileLines()[3], " Sorry This file does not exist");
}

TEST_F(DosUtilitiesTest, RenameAsksForTheNewNameOnlyWhenTheFileExists) {
  WriteAll(dir_ / "bbs" / "old.txt", "x");
  RunUntilOutOfKeys(7, "old.txt\rnew.txt\r");
  EXPECT_EQ(Elapsed(), kTwoWindowsMs);
  EXPECT_FALSE(fs::exists(dir_ / "bbs" / "old.txt"));
  EXPECT_TRUE(fs::exists(dir_ / "bbs" / "new.txt"));
  EXPECT_TRUE(BoxIs(6, 6, 53,
                    {"", " Please Enter Path and File Name To Rename:", " ...> old.txt",
                     " Please Enter New Name(with Path):", " ...> new.txt", "",
                     " Press <Return> to Return to Menu"}));
}

// A missing file: no question for the new name ("new.txt" is left over in
// the script), two lines and 2 s.
TEST_F(DosUtilitiesTest, RenameOfAMissingFileAsksNoNewName) {
  RunUntilOutOfKeys(7, "old.txt\r");
  // Row 9 is where the question for the new name stands when the file exists, so the message there
  // shows that the question was skipped.
  EXPECT_TRUE(BoxIs(9, 6, 53,
                    {" Sorry This file does not exist", " Exiting to Main Menu", "",
                     " Press <Return> to Return to Menu"}));
  EXPECT_EQ(Elapsed(), kTwoWindowsMs + 2000);
}

// A rename that DOS refuses: its two lines, 2 s.
TEST_F(DosUtilitiesTest, RenameOntoAnExistingNameIsRefused) {
  WriteAll(dir_ / "bbs" / "old.txt", "x");
  WriteAll(dir_ / "bbs" / "new.txt", "y");
  // POSIX rename would silently replace new.txt, while DOS refuses, so the existing name has to be
  // noticed first. The y read back at the end shows that the target was not overwritten.
  RunUntilOutOfKeys(7, "old.txt\rnew.txt\r");
  EXPECT_TRUE(BoxIs(11, 6, 53,
                    {" Unable to Rename this file", " Exiting to Main Menu", "",
                     " Press <Return> to Return to Menu"}));
  EXPECT_EQ(Elapsed(), kTwoWindowsMs + 2000);
  EXPECT_EQ(ReadAll(dir_ / "bbs" / "new.txt"), "y");
}

// --- Date and time ---

// The one-window utilities write inside rows 2..24, columns 2..79.
TEST_F(DosUtilitiesTest, DateShowsWhatTheClockHoldsAndAsksAgainBelow) {
  // 30 February is no date, so the clock refuses it and the line after it shows the 1991/ 3/ 5 it
  // still holds, not what was typed. The second pass types a valid date, which is then both shown
  // and kept.
  RunUntilOutOfKeys(8, "1991\r2\r30\rs\r1992\r12\r24\r");
  EXPECT_TRUE(BoxIs(
      2, 2, 79,
      {"Use Numbers Only...IE: Year 1990 Month 10 Day 29", "Enter Year 1991", "Enter Month 2",
       "Enter Day30", "You Entered: 1991/ 3/ 5", "Enter Choice  <Q> Quit  <S> Set Date Again..>",
       "s", "Use Numbers Only...IE: Year 1990 Month 10 Day 29", "Enter Year 1992", "Enter Month 12",
       "Enter Day24", "You Entered: 1992/12/24", "Enter Choice  <Q> Quit  <S> Set Date Again..>"}));
  dos::Date d = dos::Clock().GetDate();
  EXPECT_EQ(d.year, 1992);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 24);
}

TEST_F(DosUtilitiesTest, DateAsksAgainForAnythingButQuit) {
  RunUntilOutOfKeys(8, "1991\r3\r5\rx\r");
  // The first pass fills rows 2 to 7, so the typed x is in row 8 and the new pass starts right
  // below it, without clearing the window.
  EXPECT_TRUE(BoxIs(8, 2, 79, {"x", "Use Numbers Only...IE: Year 1990 Month 10 Day 29"}));
  EXPECT_EQ(OpenWindowCount(), 2);
}

TEST_F(DosUtilitiesTest, TimeShowsTheNumbersTyped) {
  RunUntilOutOfKeys(9, "9\r5\r0\r");
  EXPECT_TRUE(
      BoxIs(2, 2, 79,
            {"", "Enter Hour 9", "Enter Minutes 5", "Enter Seconds 0", "You Entered:  9: 5: 0",
             "Enter Choice  <Q> Quit  <S> Set Time Again..>", ""}));
  dos::Time t = dos::Clock().GetTime();
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 0);
}

// Another pass clears the window first; an hour of 25 and a number past 16
// bits: the first is shown and refused by the clock, the second asked again.
TEST_F(DosUtilitiesTest, TimeClearsTheWindowForAnotherPass) {
  // The hour 25 passes the question and is turned down only when the time is set. 70000 exceeds
  // 65535, the most that 16 bits hold, so it is read again on the next line without a new prompt.
  // The summary repeats the typed numbers, 25: 7: 8, where the date utility shows the clock's.
  RunUntilOutOfKeys(9, "9\r5\r0\rS\r25\r70000\r7\r8\r");
  EXPECT_TRUE(BoxIs(2, 2, 79,
                    {"", "Enter Hour 25", "Enter Minutes 70000", "7", "Enter Seconds 8",
                     "You Entered: 25: 7: 8", "Enter Choice  <Q> Quit  <S> Set Time Again..>"}));
  // Still the 9 of the first pass: the refused time changed nothing.
  EXPECT_EQ(dos::Clock().GetTime().hour, 9);
}

// A host that keeps its clock (no root, no CAP_SYS_TIME) is said on the
// window's bottom frame line until the next answer; the dialog's own lines
// stay as they are. A value DOS would refuse is no host's refusal.
TEST_F(DosUtilitiesTest, TheHostKeepingItsClockIsSaidOnTheBottomFrameLine) {
  // The frame line as each key is waited for (the note goes with the run).
  struct FrameLineDevice : HeadlessDevice {
    using HeadlessDevice::HeadlessDevice;
    bool WaitKey(int timeout_ms) override {
      rows.push_back(RowText(25, 1, 80));
      return HeadlessDevice::WaitKey(timeout_ms);
    }
    std::vector<std::string> rows;
  };
  FrameLineDevice device(host_.time);
  host_.UseDevice(device);
  std::string frame = "╚";
  for (int i = 0; i < 78; ++i) frame += "═";
  frame += "╝";
  const std::string note = " The host kept its clock: setting it needs root or CAP_SYS_TIME ";
  std::string noted = "╚═" + note;
  for (int i = 2 + static_cast<int>(note.size()); i < 79; ++i) noted += "═";
  noted += "╝";
  clock_->refusal = "setting it needs root or CAP_SYS_TIME";

  device.Type("\r9\r15\r0\r");
  DosUtilitiesDef.Current = 9;
  EXPECT_THROW(DosUtilitiesMenu(), OutOfKeys);
  EXPECT_TRUE(BoxIs(2, 2, 79,
                    {"", "Enter Hour 9", "Enter Minutes 15", "Enter Seconds 0",
                     "You Entered:  9:15: 0", "Enter Choice  <Q> Quit  <S> Set Time Again..>"}));
  EXPECT_EQ(device.rows.back(), noted);
  EXPECT_EQ(dos::Clock().GetTime().hour, 10);

  // A value refused as DOS refuses it is no host's refusal: no note.
  InitWindows();
  device.Type("\r25\r0\r0\r");
  EXPECT_THROW(DosUtilitiesMenu(), OutOfKeys);
  EXPECT_EQ(device.rows.back(), frame);

  // The date: the date kept is shown, the note until the answer.
  InitWindows();
  device.Type("\r1992\r12\r24\r");
  DosUtilitiesDef.Current = 8;
  EXPECT_THROW(DosUtilitiesMenu(), OutOfKeys);
  EXPECT_TRUE(BoxIs(6, 2, 79, {"You Entered: 1991/ 3/ 5"}));
  EXPECT_EQ(device.rows.back(), noted);
  // Answered: the frame line is back while the next pass asks.
  InitWindows();
  device.Type("\r1992\r12\r24\rs\r");
  EXPECT_THROW(DosUtilitiesMenu(), OutOfKeys);
  EXPECT_EQ(device.rows.back(), frame);
  host_.UseDevice(host_.device);
}

// --- Environment ---

const std::vector<std::string> kEnvHead = {
    " These are the Environment Variables as set in your Autoexec.bat File",
    " To change them use an editor and edit your Autoexec.bat File",
    "******************************************************"};
// The empty last line is where the cursor waits below the prompt.
const std::vector<std::string> kEnvTail = {"******************************************************",
                                           "", " Press <Return> to Return to Menu", ""};

TEST_F(DosUtilitiesTest, AnEmptyEnvironmentShowsOnlyTheFrameLines) {
  std::vector<std::string> want = kEnvHead;
  want.insert(want.end(), kEnvTail.begin(), kEnvTail.end());
  // The empty function adds nothing after the environment is cleared, so head and tail meet: 3 + 4
  // lines in rows 2 to 8.
  ExpectEnvironmentScreen([] {}, 2, want);
}

TEST_F(DosUtilitiesTest, EveryEnvironmentStringIsListedInOrderAndScrolls) {
  std::vector<std::string> few = kEnvHead;
  // The strings appear in the order in which they are set, not sorted by name.
  few.insert(few.end(), {"PATH=C:\\DOS;C:\\BW", "PROMPT=$p$g", "BW=C:\\BW"});
  few.insert(few.end(), kEnvTail.begin(), kEnvTail.end());
  ExpectEnvironmentScreen(
      [] {
        ::setenv("PATH", "C:\\DOS;C:\\BW", 1);
        ::setenv("PROMPT", "$p$g", 1);
        ::setenv("BW", "C:\\BW", 1);
      },
      2, few);

  // Each character on its own: one that code page 437 lacks, or a byte that
  // is no UTF-8, does not garble the rest of the string.
  std::vector<std::string> mixed = kEnvHead;
  // Code page 437 has the ü and the cent sign, so both survive. The three UTF-8 bytes of the last
  // character become a single question mark, and the lone byte FC in the second string becomes one
  // as well.
  mixed.insert(mixed.end(), {"SYSOP=J\xC3\xBCrgen \xC2\xA2 ?", "OLD=M?ller"});
  mixed.insert(mixed.end(), kEnvTail.begin(), kEnvTail.end());
  ExpectEnvironmentScreen(
      [] {
        ::setenv("SYSOP", "J\xC3\xBCrgen \xC2\xA2 \xE6\x97\xA5", 1);  // "Jürgen ¢ 日"
        ::setenv("OLD", "M\xFCller", 1);                              // Latin-1
      },
      2, mixed);

  // 300 strings, more than one byte counts: the window scrolls to the end.
  std::vector<std::string> last = {"V299=299", "V300=300"};
  // Two strings and the four closing lines make six, so the comparison starts at row 24 - 6 + 1 =
  // 19 and ends on the window's last inner row.
  last.insert(last.end(), kEnvTail.begin(), kEnvTail.end());
  ExpectEnvironmentScreen(
      [] {
        // Going past 255 shows that the listing does not stop or start over where a byte-sized
        // counter would.
        for (int i = 1; i <= 300; ++i) {
          char name[8];
          // Padding to three digits gives names from V001 to V300, each four characters and the
          // closing zero, which fit the buffer of 8.
          std::snprintf(name, sizeof name, "V%03d", i);
          ::setenv(name, std::to_string(i).c_str(), 1);
        }
      },
      24 - static_cast<int>(last.size()) + 1, last);
}

}  // namespace
}  // namespace bwq::shell
