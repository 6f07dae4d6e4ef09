// "BW Views" and "BW Logs": the screen, directory and clock that each entry
// finds, and what the menus give back after it.
#include "shell/views_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos/files.h"
#include "platform/keys.h"
#include "screen/kit.h"
#include "tests/shell/entry_rows.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/screen_rows.h"

namespace bwq::testing {
namespace {

namespace fs = std::filesystem;

// Drives the shell's two menus with keys typed in advance, after each row's routine has been
// replaced by one that only records what it found. Choose starts a menu at an item, the menu calls
// the row's routine, and Record stores a Visit with the directory, clock, windows and screen of
// that moment. The tests then hold the Visit, the presented frames and the state after the menu
// against tables of expected values. A test may set on_visit to act while an entry is still
// running. The test of neighbouring menus instead runs the whole shell and follows the prompts
// through its frames.
enum class Menu { kViews, kLogs };

// What an entry routine found when it was called.
struct Visit {
  Menu menu;
  // Counted from 1, like the Current field of the menu definitions.
  int item;
  std::string cwd;
  bool clock_running;
  int windows;
  WindowBox top;
  crt::TextWindow text_window;
  uint8_t text_attr;
  // True when every cell of the text window was a space in the current text attribute, so the
  // routine was handed a cleared window.
  bool inside_blank;
  // Taken during the visit, because the menu has closed the entry's window by the time a test can
  // look.
  std::vector<uint8_t> screen;
};

class ViewsMenuTest : public ShellTest {
 protected:
  void SetUp() override {
    // The base goes first: it makes root and home, maps drive C and enters home, and the lines
    // below build on all of these.
    ShellTest::SetUp();
    fs::create_directories(root / "work");
    fs::create_directories(root / "bbs");
    WriteDefaultFiles();
    // Opened by its bare name, so it is looked for in the current directory, home, where
    // WriteDefaultFiles has just put it. The base TearDown closes it.
    ASSERT_EQ(shell::MenuFile.OpenExisting("Bwquen.Mnu", MenuItemRecord::kSize), 0);
    shell::Config = DefaultConfig();
    // The three paths lead to three different directories, so the directory noted in a Visit tells
    // which setting the menu followed.
    shell::Config.SetMenuPath("c:\\bw");
    shell::Config.SetWorkPath("c:\\work");
    shell::Config.SetBbsPath("c:\\bbs");
    shell::MainLoopDone = false;
    crt::Reset();
    InitWindows();
    shell::BuildMenus();
    DrawMainScreen();
    // Each row's routine notes its item, found by the row's label.
    running = this;
    for (shell::ViewEntry& e : shell::ViewsEntries) {
      // The routine captures nothing and reaches the test through the static pointer, which must
      // be set whenever a menu can run.
      e.run = [](const shell::ViewEntry& entry) {
        running->Record(Menu::kViews, ItemOf(shell::ViewsEntries, entry));
      };
    }
    for (shell::LogEntry& e : shell::LogsEntries) {
      e.run = [](const shell::LogEntry& entry) {
        running->Record(Menu::kLogs, ItemOf(shell::LogsEntries, entry));
      };
    }
  }
  void TearDown() override {
    running = nullptr;
    ShellTest::TearDown();
  }

  // The test whose routines the rows run.
  static inline ViewsMenuTest* running = nullptr;

  template <typename Entry>
  static int ItemOf(std::span<Entry> rows, const Entry& entry) {
    // The row is matched by its label rather than its address, so the result does not depend on
    // entry being the table's own element. The first row has offset 0 and gives item 1.
    auto row = std::ranges::find(rows, entry.label, &Entry::label);
    return static_cast<int>(row - rows.begin()) + 1;
  }

  // Built together with the fixture, so before SetUp puts its own routines in the rows, and
  // destroyed only after TearDown.
  EntryTablesRestored tables;

  // The part of the main screen that the menus work over, with the clock
  // running in its place.
  void DrawMainScreen() {
    Screen().Clear(' ', 7);
    OpenWindow(1, 1, 3, 80, MakeAttr(7, 1), MakeAttr(15, 1), 2, 0, 0, 0);
    DrawFrame(3, 1, 22, 80, MakeAttr(7, 1), MakeAttr(15, 1), 14, 0, 0, 0);
    FillBlock(4, 2, 20, 78, 177, 7);
    WriteCentred(15, " Menu Time:              ");
    // The text leaves blanks where the clock goes. The clock starts at column 42 of row 16, which
    // puts the colon after the hours in column 44, the cell the tests look at.
    shell::ClockOn(42, 16);
    // Counted after the main screen's own window is open, so tests can add just the windows that a
    // menu opens.
    base_windows = OpenWindowCount();
  }

  // Runs inside the menu's call, in place of the real entry. It reads the state without changing
  // it, so the menu's clean-up afterwards is tested on its own.
  void Record(Menu menu, int item) {
    crt::TextWindow w = crt::GetWindow();
    bool blank = true;
    for (int r = w.top; r <= w.bottom; ++r) {
      for (int c = w.left; c <= w.right; ++c) {
        blank = blank && Screen().Char(r, c) == ' ' && Screen().Attr(r, c) == crt::TextAttr();
      }
    }
    // The values stand in the order of Visit's members. The visit is stored before on_visit runs,
    // since that hook may present the screen or rename the current directory.
    visits.push_back({menu, item, dos::CurrentHostDir(), shell::ClockRunning(), OpenWindowCount(),
                      TopWindow(), w, crt::TextAttr(), blank, Snapshot()});
    if (on_visit) on_visit();
  }

  // Chooses the item with Enter, then leaves the menu with Esc.
  void Choose(Menu menu, int item) {
    // Both keys are queued before the menu is called, because the call returns only once the menu
    // is left. The recording routine reads no key, so Esc is still there for the menu.
    device.Type("\r\x1b");
    if (menu == Menu::kViews) {
      // Setting Current places the menu's bar on the item, so no arrow keys are needed.
      shell::ViewsDef.Current = static_cast<int16_t>(item);
      shell::ViewsMenu();
    } else {
      shell::LogsDef.Current = static_cast<int16_t>(item);
      shell::LogsMenu();
    }
  }

  // The screen without the cells that legitimately differ after a menu: the
  // prompt row the menu writes and the clock's digits.
  static std::vector<uint8_t> Masked(std::vector<uint8_t> cells) {
    // The lambda yields the character byte of a cell; the byte after it is the attribute. The
    // vector came by value, so the caller's snapshot is left as it was.
    auto at = [&](int row, int col) -> uint8_t& { return cells[((row - 1) * 80 + col - 1) * 2]; };
    // Columns 10 to 71 are the 62 cells of the prompt, masked in character and attribute alike.
    // For the clock only the characters are masked, so a wrong colour there still fails the
    // comparison.
    for (int c = 10; c <= 71; ++c) {
      at(23, c) = '?';
      (&at(23, c))[1] = 0;
    }
    for (int c = 42; c <= 51; ++c) at(16, c) = '?';
    return cells;
  }

  static ::testing::AssertionResult SameCells(const std::vector<uint8_t>& got,
                                              const std::vector<uint8_t>& want) {
    // Stops at the first difference and turns its index into a screen position. Index 2486 is
    // even, so it is a character; 2486 / 160 + 1 gives row 16, and 2486 % 160 / 2 + 1 gives column
    // 44.
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
      if (got[i] != want[i]) {
        return ::testing::AssertionFailure()
               << (i % 2 ? "attribute" : "character") << " of row " << i / 160 + 1 << ", column "
               << i % 160 / 2 + 1 << ": " << int{got[i]} << " instead of " << int{want[i]};
      }
    }
    return ::testing::AssertionSuccess();
  }

  bool SameDir(const std::string& host_dir, const char* name) {
    // Compares the directories themselves rather than their spelling, so a link or another form of
    // the same path still matches.
    return fs::equivalent(fs::path(host_dir), root / name);
  }

  std::vector<Visit> visits;
  std::function<void()> on_visit;
  int base_windows = 0;
};

TEST_F(ViewsMenuTest, EveryEntryFindsItsWindowDirectoryAndClock) {
  struct Case {
    Menu menu;
    int item;
    const char* dir;
    int row, col, height, width, style;
    uint8_t text_attr;
    int windows;  // opened by the menu, its own window included
  };
  // The first six views get a window of their own size over a backdrop, three windows in all with
  // the menu's. The other views and all the logs get the full screen, two windows with the menu's.
  const Case cases[] = {
      {Menu::kViews, 1, "work", 3, 4, 21, 74, 5, MakeAttr(11, 1), 3},
      {Menu::kViews, 2, "bbs", 3, 5, 19, 70, 2, MakeAttr(14, 1), 3},
      {Menu::kViews, 3, "bbs", 4, 4, 18, 70, 3, MakeAttr(14, 4), 3},
      {Menu::kViews, 4, "bbs", 3, 3, 21, 75, 7, MakeAttr(11, 0), 3},
      {Menu::kViews, 5, "work", 3, 4, 20, 74, 6, MakeAttr(10, 0), 3},
      {Menu::kViews, 6, "bbs", 5, 5, 15, 50, 5, MakeAttr(11, 4), 3},
      {Menu::kViews, 7, "bw", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kViews, 8, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kViews, 9, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kViews, 10, "bw", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 1, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 2, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 3, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 4, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 5, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 6, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 7, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 8, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 9, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 10, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 11, "work", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
      {Menu::kLogs, 12, "bw", 1, 1, 25, 80, 2, MakeAttr(14, 0), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.menu == Menu::kViews ? "views " : "logs ") + std::to_string(c.item));
    visits.clear();
    // Taken anew for each case, so that a case is judged by what it changed itself.
    std::vector<uint8_t> before = Snapshot();
    Choose(c.menu, c.item);

    ASSERT_EQ(visits.size(), 1u);
    const Visit& v = visits[0];
    EXPECT_EQ(v.menu, c.menu);
    EXPECT_EQ(v.item, c.item);
    EXPECT_TRUE(SameDir(v.cwd, c.dir)) << v.cwd;
    EXPECT_FALSE(v.clock_running);
    // Counted while the entry ran, when the menu's own window was still open beneath the entry's.
    EXPECT_EQ(v.windows, base_windows + c.windows);
    EXPECT_EQ(v.top.row, c.row);
    EXPECT_EQ(v.top.col, c.col);
    EXPECT_EQ(v.top.height, c.height);
    EXPECT_EQ(v.top.width, c.width);
    EXPECT_EQ(v.top.style, c.style);
    EXPECT_EQ(v.text_attr, c.text_attr);
    // The text window is the box without its frame, given as left, top, right, bottom. For the
    // first view, at row 3 and column 4 with height 21 and width 74, that is 5, 4, 76, 22.
    EXPECT_EQ(v.text_window,
              (crt::TextWindow{c.col + 1, c.row + 1, c.col + c.width - 2, c.row + c.height - 2}));
    EXPECT_TRUE(v.inside_blank);

    // Back on the main screen: in the shell's directory, the clock running
    // in its place, every window closed and the screen as it was.
    EXPECT_TRUE(SameDir(dos::CurrentHostDir(), "bw"));
    EXPECT_TRUE(shell::ClockRunning());
    // The colon between hours and minutes shows that the clock was drawn again in its old place,
    // not merely marked as running.
    EXPECT_EQ(Screen().Char(16, 44), ':');
    EXPECT_EQ(OpenWindowCount(), base_windows);
    EXPECT_FALSE(shell::MainLoopDone);
    EXPECT_TRUE(SameCells(Masked(Snapshot()), Masked(before)));
  }
}

TEST_F(ViewsMenuTest, EditorViewsShowBackdropBannerFillTitleAndHint) {
  struct Case {
    int item;
    uint8_t corner;  // the backdrop's top-left frame character
    int banner_col;
    std::string banner;
    uint8_t banner_attr;
    uint8_t fill;
    std::string title;
    uint8_t title_attr;
    std::string hint;
  };
  // Characters are given by their code page 437 numbers: 218, 213 and 201 are top-left corners of
  // single, mixed and double frames, and 176 to 178 are the light, medium and dark shades. The
  // events editor is filled with the letter E instead.
  const Case cases[] = {
      {1, 218, 31, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 177, " [ View / Change / Add Users ] ",
       MakeAttr(14, 1), " [ <F1> Help <F2> Add User <F5> Locate User <F7> Print Users ] "},
      {2, 213, 31, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 178,
       "[ View / Change / Add File Areas ]", MakeAttr(14, 4), "< F1 > Help   < F2 > Add Area   "},
      {3, 201, 31, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 178,
       "[ View / Change / Add Conferences ]", MakeAttr(11, 1),
       "< F1 > Help  < F2 > Add Conference "},
      {4, 201, 30, " < MAROWIND SOFTWARE >", MakeAttr(14, 0), 176, "[ View / Change Node Data ]",
       MakeAttr(11, 4), ""},
      {5, 201, 31, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 177,
       "[ View / Change System Data BW 3.X ]", MakeAttr(14, 1), ""},
      {6, 201, 31, "< MAROWIND SOFTWARE >", MakeAttr(14, 1), 'E', "[ View / Change Events Data ",
       MakeAttr(14, 4), "[ F1 Help ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    visits.clear();
    Choose(Menu::kViews, c.item);
    ASSERT_EQ(visits.size(), 1u);
    const Visit& v = visits[0];
    // These readers work on the visit's stored screen, not the live one, which shows the main
    // screen again by now.
    auto ch = [&](int row, int col) { return v.screen[((row - 1) * 80 + col - 1) * 2]; };
    auto attr = [&](int row, int col) { return v.screen[((row - 1) * 80 + col - 1) * 2 + 1]; };
    auto text = [&](int row, int col, std::size_t n) {
      std::string s;
      for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>(ch(row, col + static_cast<int>(i)));
      return s;
    };
    EXPECT_EQ(ch(1, 1), c.corner);
    EXPECT_EQ(text(1, c.banner_col, c.banner.size()), c.banner);
    EXPECT_EQ(attr(1, c.banner_col), c.banner_attr);
    // Row 2 lies above every editor window: the fill from column 2 to 79.
    for (int col = 2; col <= 79; ++col) {
      ASSERT_EQ(ch(2, col), c.fill) << "column " << col;
      ASSERT_EQ(attr(2, col), 7) << "column " << col;
    }
    const WindowBox& box = v.top;
    // The title is centred with both halves rounded down. The users editor's title has 31
    // characters, so it starts at 4 + 74 / 2 - 31 / 2 = 4 + 37 - 15 = column 26.
    int title_col = box.col + box.width / 2 - static_cast<int>(c.title.size()) / 2;
    EXPECT_EQ(text(box.row, title_col, c.title.size()), c.title);
    EXPECT_EQ(attr(box.row, title_col), c.title_attr);
    int bottom = box.row + box.height - 1;
    if (c.hint.empty()) {
      // The cell in the middle of the bottom line must equal the one beside the corner, so nothing
      // was written into the frame.
      EXPECT_EQ(ch(bottom, box.col + box.width / 2), ch(bottom, box.col + 1));  // frame only
    } else {
      int hint_col = box.col + 2;  // bottom line, from the left corner + 2
      EXPECT_EQ(text(bottom, hint_col, c.hint.size()), c.hint);
      EXPECT_EQ(attr(bottom, hint_col), c.title_attr);
    }
    // The shadow of the editor window, two columns right and one row down.
    EXPECT_EQ(attr(box.row + 1, box.col + box.width), 8);
  }
}

TEST_F(ViewsMenuTest, UsersEditorOpensTwoHundredMillisecondsAfterTheBackdrop) {
  // Frames presented before the menu is called would otherwise take part in the searches below.
  device.frames.clear();
  // The recording routine never waits for a key, so it flushes the screen itself; this puts the
  // finished window, title and hint included, before the device.
  on_visit = [] { host::Flush(); };  // as an entry that waits for a key would
  Choose(Menu::kViews, 1);
  // The editor window's frame is a full block, which nothing else shows.
  auto has_block = [](const Frame& f) {
    // These bounds are the users editor's full box: rows 3 to 3 + 21 - 1 and columns 4 to 4 + 74 -
    // 1.
    for (int r = 3; r <= 23; ++r) {
      for (int c = 4; c <= 77; ++c) {
        if (f.Char(r, c) == 219) return true;
      }
    }
    return false;
  };
  // The banner alone would also match frames in which the window is already growing, so the block
  // is excluded to get the backdrop by itself.
  const Frame* backdrop = device.Find([&](const Frame& f) {
    return f.Text(1, 31, 21) == "< MAROWIND SOFTWARE >" && !has_block(f);
  });
  ASSERT_NE(backdrop, nullptr);
  for (int row = 2; row <= 24; ++row) {
    // The byte B1 is 177, the fill of the users editor's backdrop. The banner's row and the
    // frame's edges are left out of the range.
    ASSERT_EQ(backdrop->Text(row, 2, 78), std::string(78, '\xB1')) << "row " << row;
  }
  // It grows from its centre: the first frame with any of it, then the last
  // step with its title and hint.
  const Frame* growing = device.Find(has_block);
  ASSERT_NE(growing, nullptr);
  // The time is virtual, so the delay can be required to the exact millisecond.
  EXPECT_EQ(growing->at_ms - backdrop->at_ms, 200);
  const Frame* done = device.Find([](const Frame& f) {
    return f.Shows(3, " [ View / Change / Add Users ] ") &&
           f.Shows(23, " [ <F1> Help <F2> Add User <F5> Locate User <F7> Print Users ] ");
  });
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->Char(3, 4), 219);
  EXPECT_EQ(done->Char(23, 77), 219);
  // The last step may carry the same time as the first, so equality is allowed here.
  EXPECT_LE(growing->at_ms, done->at_ms);
  // Both pointers lead into the same vector, so the lower one is the frame presented earlier.
  EXPECT_LT(backdrop, growing);
}

// Each menu's window holds its items on its inner rows: "BW Views" on rows
// 4 to 15, columns 3 to 23; "BW Logs" on rows 4 to 17, columns 38 to 65.
TEST_F(ViewsMenuTest, EachMenusWindowHoldsItsItems) {
  struct Case {
    Menu menu;
    std::string title;
    int bottom, left, right;
    std::string corners;  // top left, bottom left, bottom right
  };
  const Case cases[] = {
      {Menu::kViews, "< Brinwold Views >", 15, 3, 23, "╒╘╛"},
      {Menu::kLogs, "< Brinwold Logs >", 17, 38, 65, "╔╚╝"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Without this, the second case would also search the frames of the first.
    device.frames.clear();
    // Esc alone leaves the menu again without choosing an item, so no entry runs.
    device.Type("\x1b");
    if (c.menu == Menu::kViews) {
      shell::ViewsMenu();
    } else {
      shell::LogsMenu();
    }
    const Frame* shown = device.Find([&](const Frame& f) { return f.Shows(4, c.title); });
    ASSERT_NE(shown, nullptr);
    // The cell is turned into UTF-8 so that it can be compared with the frame characters as they
    // are written in the table.
    auto glyph = [&](int row, int col) { return Cp437ToUtf8(shown->Text(row, col, 1)); };
    EXPECT_EQ(glyph(4, c.left) + glyph(c.bottom, c.left) + glyph(c.bottom, c.right), c.corners);
    // The row below must not repeat the corner's character, which confirms that the window ends at
    // the expected row.
    EXPECT_NE(glyph(c.bottom + 1, c.left), glyph(c.bottom, c.left));
  }
}

TEST_F(ViewsMenuTest, LogsMenuKeepsTheClockOffUntilItIsLeft) {
  device.frames.clear();
  // A running clock would repaint its cells over the menu window during the
  // waits before and after the entry.
  device.TypePause(3000);
  // Enter comes after three seconds in the menu, and three more pass between the entry's return
  // and Esc. A clock left on in either wait would have time to show itself.
  device.Type("\r");
  device.TypePause(3000);
  device.Type("\x1b");
  shell::LogsDef.Current = 4;
  shell::LogsMenu();
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_FALSE(visits[0].clock_running);
  // The two pauses add up to all the time that passed, so the entry and the menu added no delay of
  // their own.
  EXPECT_EQ(host.time.now_ms, 6000);
  ASSERT_FALSE(device.frames.empty());
  for (const Frame& f : device.frames) {
    // Row 16, column 44 is the cell of the clock's colon and lies inside the logs menu's window,
    // which spans columns 38 to 65. A colon there in any frame means the clock painted over the
    // menu.
    EXPECT_NE(f.Char(16, 44), ':') << "at " << f.at_ms;
  }
  EXPECT_TRUE(shell::ClockRunning());
}

TEST_F(ViewsMenuTest, LogWindowCarriesTitleAndHint) {
  Choose(Menu::kLogs, 2);
  ASSERT_EQ(visits.size(), 1u);
  // The title, hint and chosen item stay in the shell's variables after the menu is left, so they
  // can be read here as well as on the stored screen.
  EXPECT_EQ(shell::LogTitle, " [ Hollasop Viewer ] ");
  EXPECT_EQ(shell::LogHint, " [ Use Pause to View ] ");
  EXPECT_EQ(shell::SelectedItem, 2);
  auto text = [&](int row, int col, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
      s +=
          static_cast<char>(visits[0].screen[((row - 1) * 80 + col - 1 + static_cast<int>(i)) * 2]);
    }
    return s;
  };
  // The title's 21 characters are centred on the full-screen window: 1 + 80 / 2 - 21 / 2 = column
  // 31. The hint begins two columns right of the corner, in column 3.
  EXPECT_EQ(text(1, 41 - 10, 21), " [ Hollasop Viewer ] ");
  EXPECT_EQ(text(25, 3, 23), " [ Use Pause to View ] ");

  // An entry without a hint leaves the bottom frame line a plain line.
  visits.clear();
  Choose(Menu::kLogs, 7);
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(shell::LogHint, "");
  // The expected line is two corners with 78 line characters between them, 80 cells in all. It is
  // put together in a loop because the line character takes several bytes in UTF-8, so a string of
  // one repeated char cannot hold it.
  EXPECT_EQ(
      Cp437ToUtf8(text(25, 1, 80)), "╚" + [] {
        std::string line;
        for (int i = 0; i < 78; ++i) line += "═";
        return line;
      }() + "╝");
}

// Takes the base fixture alone, because here RunShell does the start-up that ViewsMenuTest does by
// hand, and the rows keep their own routines.
class ViewsNeighbourTest : public ShellTest {};

TEST_F(ViewsNeighbourTest, LeftOrRightOpensTheNeighbouringMenuAtOnce) {
  WriteDefaultFiles();
  device.Type("\r");                 // the bar starts on "BW Views"
  device.TypeExtended(key::kLeft);   // round to "DOS Utils"
  device.TypeExtended(key::kRight);  // back to "BW Views"
  device.TypeExtended(key::kRight);  // on to "Run BW Prgs"
  device.Type("\x1b");
  device.Type("b");                  // "BW Logs"
  device.TypeExtended(key::kLeft);   // "Run Your Prgs"
  device.TypeExtended(key::kRight);  // "BW Logs"
  device.TypeExtended(key::kRight);  // "DOS Utils"
  device.Type("\x1b");
  // The last Esc leaves the menu but not the shell, which then asks for a key when none is left.
  EXPECT_EQ(Run().kind, Outcome::kWaitingForKey);

  std::vector<std::string> prompts;
  for (const Frame& f : device.frames) {
    // Columns 10 to 71 of row 23 hold the prompt. Rows without the word "Menu" are passed over,
    // and a prompt repeated in successive frames is kept once, so the list shows each change of
    // prompt in order. A menu opened again later is listed again.
    std::string p = f.Text(23, 10, 62);
    if (p.find("Menu") == std::string::npos) continue;
    if (prompts.empty() || prompts.back() != p) prompts.push_back(p);
  }
  const std::string views = "     Menu of the Brinwold Data Files You can View/Change      ";
  const std::string logs = "           Menu of Brinwold Logs You Can View/Print           ";
  const std::string dos = "        Menu of Dos Utilities Built into BWQuen 3.50          ";
  const std::string bbs = "          Menu of Brinwold Prgs You Can Run from Menu         ";
  const std::string user = "       Menu of the Programs you want to Run From BWQuen       ";
  const std::string main = "              Choose a Menu with < > and Enter                ";
  EXPECT_EQ(prompts,
            (std::vector<std::string>{main, views, dos, views, bbs, logs, user, logs, dos}));
  // Both menus gave the bar back with their windows closed.
  EXPECT_EQ(OpenWindowCount(), 1);
}

TEST_F(ViewsMenuTest, AMissingDirectoryEndsTheShellWithItsErrorNumber) {
  struct Case {
    const char* what;
    Menu menu;
    int item;
    bool work_missing, bbs_missing, menu_gone_during_entry;
  };
  // The cases cover both moments at which a menu changes directory: on the way into an entry, to
  // WorkPath or BbsPath, and on the way back, to MenuPath.
  const Case cases[] = {
      {"users editor, WorkPath", Menu::kViews, 1, true, false, false},
      {"file areas, BbsPath", Menu::kViews, 2, false, true, false},
      {"users pointers, WorkPath", Menu::kViews, 8, true, false, false},
      {"pack users, WorkPath", Menu::kViews, 9, true, false, false},
      {"callers log, WorkPath", Menu::kLogs, 1, true, false, false},
      {"MenuPath after a view", Menu::kViews, 7, false, false, true},
      {"MenuPath after a log", Menu::kLogs, 12, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    visits.clear();
    // Both paths are set in every case, since a missing one from the case before would still be in
    // Config.
    shell::Config.SetWorkPath(c.work_missing ? "c:\\nowhere" : "c:\\work");
    shell::Config.SetBbsPath(c.bbs_missing ? "c:\\nowhere" : "c:\\bbs");
    on_visit = [&] {
      // The directory is renamed while the entry runs, so entering it succeeds and only the return
      // to MenuPath fails.
      if (c.menu_gone_during_entry) fs::rename(root / "bw", root / "gone");
    };
    std::optional<ProgramEnd> end;
    try {
      Choose(c.menu, c.item);
    } catch (const ProgramEnd& e) {
      end = e;
    }
    ASSERT_TRUE(end.has_value());
    // Error 3 is the DOS number for a path that was not found.
    EXPECT_EQ(end->code, 3);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the report and leaves the rest open.
    EXPECT_EQ(end->report.rfind("Runtime error 3 at ", 0), 0u) << end->report;
    // With WorkPath or BbsPath missing, the shell ends before the routine is called. With MenuPath
    // missing, the routine has already run once.
    EXPECT_EQ(visits.size(), c.menu_gone_during_entry ? 1u : 0u);
    // The directory gets its name back before the next step, which makes it the current directory
    // again.
    if (c.menu_gone_during_entry) fs::rename(root / "gone", root / "bw");
    // Start again from the main screen, as a new run would.
    fs::current_path(root / "bw");
    while (device.Pending() > 0) crt::ReadKey();
    // The exit procedures run as they would at the end of a program, before the windows are set up
    // anew and the main screen restarts the clock.
    RunExitProcs();
    InitWindows();
    DrawMainScreen();
  }
}

}  // namespace
}  // namespace bwq::testing
