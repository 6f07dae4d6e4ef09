// The six menus as the shell builds them.
#include <gtest/gtest.h>

#include "screen/kit.h"
#include "tests/shell/shell_test_support.h"

namespace bwq::testing {
namespace {

using namespace bwq::shell;

// Each test writes a menu file of a chosen length, opens it, has BuildMenus fill the shared menu
// definitions and then checks what they hold. OpenMenuFile has to come first, since the user
// program names are read from MenuFile. It numbers records from 0, so record 1 is named "Prog 2",
// while records 0 and 13 get a name with leading blanks and one of thirty letters.
class BuildMenusTest : public ShellTest {
 protected:
  void OpenMenuFile(int records) {
    WriteMenuFile(home / "Bwquen.Mnu", records, [](int i) {
      if (i == 0) return std::string("  Two Blanks");
      if (i == 13) return std::string(30, 'W');
      return "Prog " + std::to_string(i + 1);
    });
    ASSERT_EQ(MenuFile.OpenExisting("Bwquen.Mnu", MenuItemRecord::kSize), 0);
    InitWindows();
  }
};

TEST_F(BuildMenusTest, StoresTheValuesOfEveryMenu) {
  OpenMenuFile(15);
  BuildMenus();
  struct Case {
    const char* name;
    const MenuDef& m;
    int count;
    // One character per item, where '0' marks a disabled one: in "1101111111" the third DOS
    // utility is off, the item whose text is "Not Used".
    std::string flags;
    int last;
    uint8_t hot;
    // This field serves two purposes: for the main bar it holds the gap, 6, and for the other
    // menus the colour of disabled items.
    int gap_or_off;
    int row_or_style;
  };
  const uint8_t off = MakeAttr(11, 1);
  const Case cases[] = {
      {"MainBarDef", MainBarDef, 5, "11111", 1, MakeAttr(15, 1), 6, 1},
      {"ViewsDef", ViewsDef, 10, "1111111111", 0, MakeAttr(15, 1), off, 1},
      {"BbsProgramsDef", BbsProgramsDef, 12, "111111111111", 0, MakeAttr(15, 1), off, 1},
      {"DosUtilitiesDef", DosUtilitiesDef, 10, "1101111111", 0, MakeAttr(15, 1), off, 1},
      {"LogsDef", LogsDef, 12, "111111111111", 0, MakeAttr(15, 1), off, 1},
      {"UserProgramsDef", UserProgramsDef, 15, std::string(15, '1'), 0, MakeAttr(15, 5), off, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.m.Count, c.count);
    EXPECT_EQ(c.m.Flags, c.flags);
    EXPECT_EQ(c.m.Last, c.last);
    EXPECT_EQ(c.m.Current, 0);
    EXPECT_EQ(c.m.SelAttr, MakeAttr(0, 7));
    EXPECT_EQ(c.m.HotAttr, c.hot);
    EXPECT_EQ(c.m.GapOrOffAttr, c.gap_or_off);
    EXPECT_EQ(c.m.BarRowOrSelStyle, c.row_or_style);
    EXPECT_TRUE(c.m.HotKeys);
    // Slots past the count must be empty strings; for the main bar these are indexes 5 to 14, and
    // a full menu of fifteen has none.
    for (int i = c.count; i < 15; ++i) EXPECT_EQ(c.m.Items[i], "") << i;
  }
  EXPECT_EQ(DisabledAttr, off);
  EXPECT_EQ(ExplodeDelay, 500);
}

TEST_F(BuildMenusTest, ItemTextsKeepTheirBlanks) {
  OpenMenuFile(15);
  BuildMenus();
  struct Case {
    const MenuDef& m;
    int item;
    const char* text;
  };
  const Case cases[] = {
      {MainBarDef, 1, "BW Views"},
      {MainBarDef, 5, "DOS Utils"},
      {ViewsDef, 4, "Node Data(BW 3.X)"},
      {ViewsDef, 6, "Events "},
      {ViewsDef, 10, "Message Info"},
      {BbsProgramsDef, 3, "Vandt 130"},
      {BbsProgramsDef, 12, "Config Tarvex"},
      {DosUtilitiesDef, 3, "Not Used"},
      {DosUtilitiesDef, 10, "Ck Environment Settings"},
      {LogsDef, 3, "Display BWMain Answers "},
      {LogsDef, 9, "Print Questions BWNewu"},
      {LogsDef, 10, "Print Tarvex Log "},
      {LogsDef, 12, "View BW Newsletter"},
  };
  // The table counts items from 1 and the array from 0, so item 5 is Items[4].
  for (const Case& c : cases) EXPECT_EQ(c.m.Items[c.item - 1], c.text);
}

TEST_F(BuildMenusTest, ReadsTheFifteenDisplayNamesByPosition) {
  OpenMenuFile(20);  // records past the fifteenth are not menu items
  BuildMenus();
  EXPECT_EQ(UserProgramsDef.Items[0], "  Two Blanks");
  EXPECT_EQ(UserProgramsDef.Items[1], "Prog 2");
  EXPECT_EQ(UserProgramsDef.Items[13], std::string(30, 'W'));
  EXPECT_EQ(UserProgramsDef.Items[14], "Prog 15");
  // The counter and the buffer still show the last record read, index 14, although the file goes
  // on to index 19.
  EXPECT_EQ(RecordCounter, 14);
  EXPECT_EQ(ItemBuffer.DisplayName(), "Prog 15");
}

TEST_F(BuildMenusTest, MonochromeHidesDisabledItemsAndSlowsExploding) {
  OpenMenuFile(15);
  // Mode 7 is the PC's monochrome text mode, and it must be set before BuildMenus, which chooses
  // the colour and the delay by it.
  Screen().SetVideoMode(7);
  BuildMenus();
  EXPECT_EQ(DisabledAttr, 0);
  EXPECT_EQ(ExplodeDelay, 3500);
  EXPECT_EQ(DosUtilitiesDef.OffAttr(), 0);
  EXPECT_EQ(UserProgramsDef.OffAttr(), 0);
}

TEST_F(BuildMenusTest, FourteenRecordsAreFatal) {
  OpenMenuFile(14);
  try {
    BuildMenus();
    FAIL() << "no end";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.code, 100);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(e.report.rfind("Runtime error 100 at ", 0), 0u);
    // The report counts from 1: the record that cannot be read has index 14.
    EXPECT_NE(e.report.find("record 15"), std::string::npos) << e.report;
  }
}

}  // namespace
}  // namespace bwq::testing
