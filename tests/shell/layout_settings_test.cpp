// The layouts as the settings file gives them.
#include <gtest/gtest.h>

#include "platform/host.h"
#include "platform/printer.h"
#include "platform/settings.h"
#include "shell/views/layouts.h"
#include "shell/views/print_list.h"
#include "tests/support/dos_test_dir.h"

namespace bwq::shell::views {
namespace {

// The registry and the layouts outlive a test, so both are cleared afterwards. Only the layout
// sections are registered here; a test that needs another section registers it before loading.
class LayoutSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::ResetRegistry();
    RegisterLayoutSettings();
  }
  void TearDown() override {
    settings::ResetRegistry();
    ClearLayouts();
  }
  // Gives the messages of the load, one per mistake; an empty list means the whole text was
  // accepted.
  std::vector<std::string> Load(const std::string& text) {
    dir.WriteFile("BWQuen.ini", text);
    return settings::LoadFile(dir.Path("BWQuen.ini"));
  }
  bwq::testing::DosTestDir dir;
  HeadlessHost host;  // printing looks for Esc
};

TEST_F(LayoutSettingsTest, EachSectionBecomesTheLayoutOfItsEntry) {
  // A field gives name, type, first byte and, for text types, a length. Name takes bytes 0 to 30,
  // so Last Call starts at 31; a date needs no length. The key line may be absent, as in the
  // second section.
  EXPECT_EQ(Load("[users]\n"
                 "file = USERS.BBS\n"
                 "record = 40\n"
                 "field = Name, string, 0, 31\n"
                 "field = Last Call, date, 31\n"
                 "key = Name\n"
                 "\n"
                 "[fileareas]\n"
                 "file = AREAS.BBS\n"
                 "record = 10\n"
                 "field = Area, text, 0, 10\n"),
            std::vector<std::string>{});
  const layout::Layout* users = FindLayout("users");
  ASSERT_TRUE(users);
  EXPECT_EQ(users->fields.size(), 2u);
  EXPECT_EQ(users->fields[1].name, "Last Call");  // as written
  ASSERT_TRUE(FindLayout("fileareas"));
  EXPECT_EQ(FindLayout("events"), nullptr);

  // Loading again starts afresh.
  EXPECT_EQ(Load("[events]\nfile = EVENTS.BBS\nrecord = 4\nfield = Hour, byte, 0\n"),
            std::vector<std::string>{});
  EXPECT_EQ(FindLayout("users"), nullptr);
  EXPECT_TRUE(FindLayout("events"));
}

TEST_F(LayoutSettingsTest, MistakesAreToldWithTheirLinesAndTheLayoutIsNotTaken) {
  // One load reports both mistakes. Bio starts at byte 30, the last one of Name. It also runs past
  // the record's 35 bytes, but only the overlap is told.
  EXPECT_EQ(Load("[users]\n"
                 "file = USERS.BBS\n"
                 "field = Name, string, 0, 31\n"
                 "field = Calls, word, 31\n"
                 "field = Bio, text, 30, 10\n"
                 "record = 35\n"),
            (std::vector<std::string>{
                "BWQuen.ini:4: [users] unknown type \"word\" (string, text, byte, bool, int16, "
                "uint16, int32, uint32, real, single, double, date, time, flag:N)",
                "BWQuen.ini:5: [users] field Bio (bytes 30-39) overlaps field Name (bytes 0-30, "
                "line 3)"}));
  EXPECT_EQ(FindLayout("users"), nullptr);
  // A record of 35 bytes ends at byte 34, so four bytes from 32 on are one too many.
  EXPECT_EQ(Load("[users]\nfile = USERS.BBS\nrecord = 35\nfield = Calls, uint32, 32\n"),
            std::vector<std::string>{
                "BWQuen.ini:4: [users] field Calls (bytes 32-35) ends past the record's 35 bytes"});
  // A section or a setting given twice is not merged unseen.
  EXPECT_EQ(Load("[users]\nfile = USERS.BBS\nrecord = 35\nfield = Name, text, 0, 8\n"
                 "[fileareas]\nfile = AREAS.BBS\nrecord = 10\nfield = Area, text, 0, 10\n"
                 "[Users]\nrecord = 40\n"),
            (std::vector<std::string>{"BWQuen.ini:9: [users] is already given on line 1",
                                      "BWQuen.ini:10: [users] record is already given on line 3"}));
}

// Lists go to the printer channel that [printer] chose, here a file.
TEST_F(LayoutSettingsTest, ListsPrintThroughThePrinterChannel) {
  printer::RegisterSettings();
  ASSERT_EQ(Load("[printer]\nfile = " + dir.Path("printed.txt") + "\n"),
            std::vector<std::string>{});
  int n = 0;
  // PrintLines asks for one line at a time until the callback returns false, here after two. An
  // empty failure text means success.
  EXPECT_EQ(PrintLines([&](std::string& line) {
              if (n == 2) return false;
              line = "line " + std::to_string(++n);
              return true;
            }).failure,
            "");
  // Each line gets its newline, and a form feed closes the list.
  EXPECT_EQ(dir.ReadFile("printed.txt"), "line 1\nline 2\n\f");
}

}  // namespace
}  // namespace bwq::shell::views
