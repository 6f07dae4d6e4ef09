#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "screen/kit.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq {
namespace {

using testing::Attrs;
using testing::BoxIs;
using testing::RowAttrs;
using testing::RowText;

const uint8_t kSel = MakeAttr(0, 7);
const uint8_t kHot = MakeAttr(15, 1);
const uint8_t kOff = MakeAttr(11, 1);
const uint8_t kBarText = MakeAttr(7, 1);

MenuDef PullDownDef(std::vector<std::string> items, std::string flags) {
  MenuDef m;
  for (std::size_t i = 0; i < items.size(); ++i) m.Items[i] = items[i];
  m.Count = static_cast<int16_t>(items.size());
  m.Flags = std::move(flags);
  m.SelAttr = kSel;
  m.HotAttr = kHot;
  m.OffAttr() = kOff;
  m.SelStyle() = 1;
  m.HotKeys = true;
  return m;
}

MenuDef MainBarDef() {
  MenuDef m =
      PullDownDef({"BW Views", "Run BW Prgs", "Run Your Prgs", "BW Logs", "DOS Utils"}, "11111");
  m.Last = 1;
  m.Gap() = 6;
  m.BarRow() = 1;
  return m;
}

MenuDef BbsProgramsDef() {
  return PullDownDef(
      {"Brinwold BBS", "BWFiles", "Vandt 130", "MkBwMenu", "BwLog", "MkBwfbbs", "BwBwAdd",
       "Quenmenu", "QuenCfg", "Drop To Dos", "Find A File", "Config Tarvex"},
      "111111111111");
}

MenuDef DosUtilitiesDef() {
  return PullDownDef({"Ck Free Space On Drive", "Copy A File", "Not Used", "Make A Directory",
                      "Remove A Directory", "Delete A File", "Rename A File", "Set System Date",
                      "Set System Time", "Ck Environment Settings"},
                     "1101111111");
}

MenuDef UserProgramsDef() {
  MenuDef m = PullDownDef(std::vector<std::string>(15, " PcTools 6.0"), std::string(15, '1'));
  m.HotAttr = MakeAttr(15, 5);
  return m;
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    crt::Reset();
    InitWindows();
  }
  // Types a script: "{L}" Left, "{R}" Right, "{U}" Up, "{D}" Down, "{H}" Home,
  // "{E}" End; anything else as typed.
  void Type(const std::string& script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
      if (script[i] == '{' && i + 2 < script.size() && script[i + 2] == '}') {
        switch (script[i + 1]) {
          case 'L':
            host_.device.TypeExtended(key::kLeft);
            break;
          case 'R':
            host_.device.TypeExtended(key::kRight);
            break;
          case 'U':
            host_.device.TypeExtended(key::kUp);
            break;
          case 'D':
            host_.device.TypeExtended(key::kDown);
            break;
          case 'H':
            host_.device.TypeExtended(key::kHome);
            break;
          case 'E':
            host_.device.TypeExtended(key::kEnd);
            break;
          default:
            ADD_FAILURE() << "unknown key in " << script;
        }
        i += 2;
      } else {
        host_.device.Type(std::string(1, script[i]));
      }
    }
  }
  void OpenBarWindow() {
    ASSERT_TRUE(OpenWindow(1, 1, 3, 80, kBarText, MakeAttr(15, 1), 2, 0, 0, 0));
  }
  HeadlessHost host_;
};

TEST_F(MenuTest, BarItemsStandGapApartWithHotLettersAndHighlight) {
  OpenBarWindow();
  MenuDef bar = MainBarDef();
  Type("{R}");
  Type("\x1b");
  BarMenu(bar);
  // Item 2 highlighted on its text only; the others show their hot letter.
  const std::string row2 = RowText(2, 1, 80);
  EXPECT_EQ(RowText(2, 7, 14), "BW Views");
  EXPECT_EQ(RowText(2, 21, 31), "Run BW Prgs");
  EXPECT_EQ(RowText(2, 38, 50), "Run Your Prgs");
  EXPECT_EQ(RowText(2, 57, 63), "BW Logs");
  EXPECT_EQ(RowText(2, 70, 78), "DOS Utils");
  EXPECT_EQ(RowAttrs(2, 6, 15), Attrs(kBarText, 1) + Attrs(kHot, 1) + Attrs(kBarText, 8));
  EXPECT_EQ(RowAttrs(2, 20, 32), Attrs(kBarText, 1) + Attrs(kSel, 11) + Attrs(kBarText, 1));
  EXPECT_EQ(RowAttrs(2, 70, 79), Attrs(kHot, 1) + Attrs(kBarText, 9));
  EXPECT_FALSE(Screen().CursorVisible());
  EXPECT_EQ(bar.Current, 0);
  EXPECT_EQ(bar.Last, 1);  // Esc leaves Last as it was
}

TEST_F(MenuTest, BarKeys) {
  struct Case {
    std::string keys;
    int current, start_current, start_last;
  };
  const Case cases[] = {
      {"\r", 1, 0, 1},       {"b", 4, 0, 1},     {"B", 4, 0, 1},        {"r", 3, 0, 1},
      {"d", 5, 0, 1},        {"v\x1b", 0, 0, 1}, {"{R}{R}\r", 3, 0, 1}, {"{L}\r", 5, 0, 1},
      {"{E}{R}\r", 1, 0, 1}, {"{H}\r", 1, 4, 1}, {"{E}\r", 5, 0, 1},    {"{D}", 1, 0, 1},
      {"\r", 4, 4, 1},       {"\r", 2, 0, 2},    {"\r", 1, 0, 0},       {"\x1b", 0, 3, 1},
      {"{U}x\r", 1, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys + " from " + std::to_string(k.start_current));
    OpenBarWindow();
    MenuDef bar = MainBarDef();
    bar.Current = static_cast<int16_t>(k.start_current);
    bar.Last = static_cast<int16_t>(k.start_last);
    Type(k.keys);
    BarMenu(bar);
    EXPECT_EQ(bar.Current, k.current);
    EXPECT_EQ(host_.device.Pending(), 0u);
    CloseWindow();
    InitWindows();
  }
}

TEST_F(MenuTest, DownOnTheBarOpensOnlyFlaggedItems) {
  OpenBarWindow();
  MenuDef bar = MainBarDef();
  bar.Flags = "10111";
  Type("{R}{D}{R}{D}");
  BarMenu(bar);
  EXPECT_EQ(bar.Current, 3);
  EXPECT_EQ(host_.device.Pending(), 0u);
}

TEST_F(MenuTest, PullDownKeysSkipDisabledItems) {
  struct Case {
    std::string keys;
    int current, last, start_current, start_last;
  };
  const Case cases[] = {
      {"c", 10, 10, 0, 0},    {"C", 10, 10, 0, 0},        {"r", 7, 7, 0, 0},
      {"s", 9, 9, 0, 0},      {"n\x1b", 0, 0, 0, 0},      {"{D}{D}\r", 4, 0, 0, 0},
      {"{U}\r", 2, 0, 4, 0},  {"{U}\r", 10, 0, 0, 0},     {"{D}\r", 1, 0, 10, 0},
      {"{E}\r", 10, 0, 0, 0}, {"{H}\r", 1, 0, 9, 0},      {"{D}\r", 4, 2, 0, 2},
      {"\r", 6, 2, 6, 2},     {"{D}{D}\x1b", 0, 0, 0, 0}, {"{L}{R}\r", 1, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys + " from " + std::to_string(k.start_current) + "/" +
                 std::to_string(k.start_last));
    ASSERT_TRUE(OpenWindow(4, 48, 12, 25, MakeAttr(14, 1), MakeAttr(14, 4), 3, 8, 2, 0));
    MenuDef m = DosUtilitiesDef();
    m.Current = static_cast<int16_t>(k.start_current);
    m.Last = static_cast<int16_t>(k.start_last);
    Type(k.keys);
    PullDownMenu(m);
    EXPECT_EQ(m.Current, k.current);
    EXPECT_EQ(m.Last, k.last);
    EXPECT_EQ(host_.device.Pending(), 0u);
    CloseWindow();
  }
}

// Esc puts no item into Last: the next run starts on Last (item 1 while it
// is 0), not on the item left highlighted; a first letter sets Last.
TEST_F(MenuTest, AfterEscAPullDownReopensOnLastNotOnTheHighlightedItem) {
  MenuDef m = PullDownDef(
      {"View/Chg Users", "File Areas", "Conferences", "Node Data(BW 3.X)", "System Data(BW 3.X)",
       "Events ", "Tarvex Ratios", "Users Pointers", "Pack Users", "Message Info"},
      "1111111111");
  struct Step {
    std::string keys;
    int current, last;
  };
  const Step steps[] = {
      {"{D}{D}{D}\x1b", 0, 0},  // down to item 4, Esc
      {"\r", 1, 0},             // opens on item 1
      {"c", 3, 3},              // "Conferences"
      {"{D}{D}\x1b", 0, 3},     // down to item 5, Esc
      {"\r", 3, 3},             // opens on item 3
  };
  ASSERT_TRUE(OpenWindow(4, 3, 12, 21, MakeAttr(14, 1), MakeAttr(14, 4), 3, 8, 2, 0));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    Type(step.keys);
    PullDownMenu(m);
    EXPECT_EQ(m.Current, step.current);
    EXPECT_EQ(m.Last, step.last);
    EXPECT_EQ(host_.device.Pending(), 0u);
  }
}

TEST_F(MenuTest, PullDownDrawsItemsCentredAndTheDisabledOneAcrossTheRow) {
  const uint8_t text = MakeAttr(14, 1);
  ASSERT_TRUE(OpenWindow(4, 48, 12, 25, text, MakeAttr(14, 4), 3, 8, 2, 0));
  MenuDef m = DosUtilitiesDef();
  Type("{D}\x1b");
  PullDownMenu(m);
  // Inside columns 49..71; item i on row 4 + i, centred at 48 + 12 - len / 2.
  EXPECT_TRUE(BoxIs(
      5, 49, 71, {"Ck Free Space On Drive ", "      Copy A File      ", "       Not Used        "},
      {Attrs(kHot, 1) + Attrs(text, 22), Attrs(kSel, 23), Attrs(kOff, 23)}));
  EXPECT_EQ(RowText(14, 49, 71), "Ck Environment Settings");
  EXPECT_EQ(RowAttrs(14, 48, 49), Attrs(MakeAttr(14, 4), 1) + Attrs(kHot, 1));
}

TEST_F(MenuTest, HighlightStyles) {
  struct Case {
    int style;
    std::string text, attrs;
  };
  const uint8_t t = 0x1E;
  // Item "ab" in a window of width 10 (inside columns 11..18) at column 10:
  // centred at 10 + 5 - 1 = 14.
  const Case cases[] = {
      {1, "   ab   ", Attrs(kSel, 8)},
      {2, "   ab   ", Attrs(t, 2) + Attrs(kSel, 4) + Attrs(t, 2)},
      {3, " ═►ab   ", Attrs(t, 1) + Attrs(kSel, 4) + Attrs(t, 3)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    ASSERT_TRUE(OpenWindow(5, 10, 4, 10, t, 0x1F, 1, 0, 0, 0));
    MenuDef m = PullDownDef({"xy", "ab"}, "11");
    m.SelStyle() = static_cast<uint16_t>(k.style);
    Type("{D}\x1b");
    PullDownMenu(m);
    EXPECT_TRUE(BoxIs(7, 11, 18, {k.text}, {k.attrs}));
    // The item left behind is drawn plain again, marker and all.
    EXPECT_TRUE(BoxIs(6, 11, 18, {"   xy   "}, {Attrs(t, 3) + Attrs(kHot, 1) + Attrs(t, 4)}));
    CloseWindow();
  }
}

TEST_F(MenuTest, FirstLettersTakeTheLastMatch) {
  struct Case {
    std::string keys;
    int current;
  };
  for (const Case& k : std::vector<Case>{{"b", 7}, {"m", 6}, {"q", 9}, {"Q", 9}, {"z\r", 1}}) {
    SCOPED_TRACE(k.keys);
    ASSERT_TRUE(OpenWindow(4, 13, 14, 20, MakeAttr(14, 0), MakeAttr(14, 1), 1, 8, 2, 0));
    MenuDef m = BbsProgramsDef();
    Type(k.keys);
    PullDownMenu(m);
    EXPECT_EQ(m.Current, k.current);
    CloseWindow();
  }
}

TEST_F(MenuTest, UserProgramsOfBlankFirstLetters) {
  struct Case {
    std::string keys;
    int current;
  };
  for (const Case& k : std::vector<Case>{{" ", 15}, {"p\x1b", 0}, {"{E}\r", 15}, {"{U}\r", 15}}) {
    SCOPED_TRACE(k.keys);
    ASSERT_TRUE(OpenWindow(4, 22, 17, 30, MakeAttr(14, 1), MakeAttr(14, 4), 4, 8, 2, 0));
    MenuDef m = UserProgramsDef();
    Type(k.keys);
    PullDownMenu(m);
    EXPECT_EQ(m.Current, k.current);
    EXPECT_EQ(host_.device.Pending(), 0u);
    // The fifteenth item stands on the window's top row + 15, centred.
    EXPECT_EQ(RowText(19, 31, 42), " PcTools 6.0");
    CloseWindow();
  }
}

// The shell's main loop in small: the bar, then the chosen pull-down in its
// own window until nothing is chosen there.
class BarAndPullDowns : public MenuTest {
 protected:
  std::vector<int> Run() {
    std::vector<int> opened;
    OpenBarWindow();
    for (;;) {
      BarMenu(bar_);
      if (bar_.Current == 0) break;
      opened.push_back(bar_.Current);
      MenuDef& sub = subs_[bar_.Current - 1];
      EXPECT_TRUE(OpenWindow(4, 10 * bar_.Current, 8, 20, 0x1E, 0x1F, 1, 8, 2, 0));
      do {
        PullDownMenu(sub);
        if (sub.Current != 0) chosen_.push_back(10 * bar_.Current + sub.Current);
      } while (sub.Current != 0);
      CloseWindow();
    }
    return opened;  // the bar window stays open to be looked at
  }
  // Each pull-down item chosen, as 10 * bar item + pull-down item.
  std::vector<int> chosen_;
  MenuDef bar_ = MainBarDef();
  std::vector<MenuDef> subs_ = std::vector<MenuDef>(
      5, PullDownDef({"One", "Two", "Three", "Four", "Five", "Six"}, "111111"));
};

TEST_F(BarAndPullDowns, LeftAndRightOpenTheNeighbour) {
  // Enter opens item 1; Down Left leaves its pull-down on item 2 and the bar
  // opens item 5 at once (wrapping); Right there goes back to item 1, which
  // starts on item 2. Down Esc there (Last stays 2), and the bar waits on
  // item 1 again: Right Enter opens item 2, whose Esc returns to the bar, and
  // Esc ends it. Neither Esc puts an item into Last.
  Type("\r{D}{L}{R}{D}\x1b{R}\r\x1b\x1b");
  EXPECT_EQ(Run(), (std::vector<int>{1, 5, 1, 2}));
  EXPECT_EQ(subs_[0].Last, 2);
  EXPECT_EQ(subs_[1].Last, 0);
  EXPECT_EQ(subs_[4].Last, 1);
  EXPECT_EQ(subs_[4].Current, 0);
  EXPECT_EQ(bar_.Current, 0);
  EXPECT_EQ(bar_.Last, 1);
  // The bar shows item 2 highlighted, item 1 plain.
  EXPECT_EQ(RowAttrs(2, 7, 8), Attrs(kHot, 1) + Attrs(kBarText, 1));
  EXPECT_EQ(host_.device.Pending(), 0u);
}

TEST_F(BarAndPullDowns, EscInAPullDownStopsTheBarFromOpeningAtOnce) {
  // Esc in the pull-down, then the bar reads keys: Left moves without
  // opening, Esc ends.
  Type("\r\x1b{L}\x1b");
  EXPECT_EQ(Run(), (std::vector<int>{1}));
  EXPECT_EQ(RowAttrs(2, 70, 78), Attrs(kSel, 9));  // the bar stands on item 5
  EXPECT_EQ(host_.device.Pending(), 0u);
}

TEST_F(BarAndPullDowns, ANeighbourThatOpensNoPullDownWaits) {
  bar_.Flags = "11110";
  Type("\r{L}\r\x1b\x1b");
  // Left from item 1 steps to item 5, which is not flagged: the bar waits,
  // and Enter there still chooses it.
  EXPECT_EQ(Run(), (std::vector<int>{1, 5}));
}

// The pull-down of bar item n has its box at rows 4 to 11, columns 10n to
// 10n + 19, item i on row 4 + i.
TEST_F(BarAndPullDowns, ClicksOpenChooseAndClose) {
  HeadlessDevice& d = host_.device;
  d.Click(2, 40);  // "Run Your Prgs" (columns 38 to 50) opens
  d.Click(8, 35);  // "Four" is chosen, and the pull-down reopens on it
  d.Click(8, 30);  // on its left frame, in the box: nothing
  d.Click(20, 1);  // outside: closed as by Esc; the bar passes the click over
  d.Click(2, 70);  // "DOS Utils" opens
  d.Click(2, 8);   // outside its box, on "BW Views": closed, and "BW Views" opens
  Type("\x1b\x1b");
  EXPECT_EQ(Run(), (std::vector<int>{3, 5, 1}));
  EXPECT_EQ(chosen_, (std::vector<int>{34}));
  // Enter leaves Current on the item, Esc leaves Last alone.
  EXPECT_EQ(subs_[2].Current, 0);
  EXPECT_EQ(subs_[2].Last, 0);
  EXPECT_EQ(bar_.Last, 1);
  EXPECT_EQ(RowAttrs(2, 7, 8), Attrs(kSel, 2));  // the bar stands on "BW Views"
  EXPECT_EQ(d.Pending(), 0u);
}

TEST_F(BarAndPullDowns, ClicksThatHitNothingAreIgnored) {
  HeadlessDevice& d = host_.device;
  d.Click(2, 15);                       // the gap between two bar items
  d.Click(3, 8);                        // below "BW Views"
  d.Click(2, 8, MouseEvent::kRight);    // another button
  d.Wheel(2, 8, false);                 // the wheel on the bar
  Type("{R}\r");                        // the keys still work: item 2 opens
  d.Click(5, 25, MouseEvent::kMiddle);  // a middle click on "One"
  d.Click(11, 25);                      // the bottom frame
  d.Click(10, 25);                      // "Six"
  Type("\x1b\x1b");
  EXPECT_EQ(Run(), (std::vector<int>{2}));
  EXPECT_EQ(chosen_, (std::vector<int>{26}));
  EXPECT_EQ(d.Pending(), 0u);
}

TEST_F(MenuTest, WheelMovesThePullDownHighlightAsUpAndDown) {
  ASSERT_TRUE(OpenWindow(4, 48, 12, 25, MakeAttr(14, 1), MakeAttr(14, 4), 3, 8, 2, 0));
  MenuDef m = DosUtilitiesDef();
  HeadlessDevice& d = host_.device;
  // Anywhere on the screen; down steps over the disabled item 3, up wraps.
  d.Wheel(1, 1, false);
  d.Wheel(1, 1, false);
  d.Click(7, 60);  // "Not Used": disabled, nothing happens
  Type("\r");
  PullDownMenu(m);
  EXPECT_EQ(m.Current, 4);
  d.Wheel(9, 60, true);
  d.Wheel(9, 60, true);
  d.Wheel(9, 60, true);
  Type("\r");
  PullDownMenu(m);
  EXPECT_EQ(m.Current, 10);
  EXPECT_EQ(m.Last, 0);
  // The item clicked is highlighted as it is chosen.
  d.Click(6, 49);
  PullDownMenu(m);
  EXPECT_EQ(m.Current, 2);
  EXPECT_EQ(RowAttrs(6, 49, 71), Attrs(kSel, 23));
  EXPECT_EQ(d.Pending(), 0u);
  CloseWindow();
}

TEST_F(MenuTest, LeftAndRightWithoutABarAreIgnored) {
  ASSERT_TRUE(OpenWindow(4, 10, 8, 20, 0x1E, 0x1F, 1, 8, 2, 0));
  MenuDef m = PullDownDef({"One", "Two"}, "11");
  Type("{L}{R}{D}\r");
  PullDownMenu(m);
  EXPECT_EQ(m.Current, 2);
  // The ignored keys leave no step for the next bar.
  MenuDef bar = MainBarDef();
  OpenBarWindow();
  Type("\r");
  BarMenu(bar);
  EXPECT_EQ(bar.Current, 1);
}

}  // namespace
}  // namespace bwq
