// The layouts as the settings file gives them.
#include "shell/views/formats/layout_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/headless_host.h"

namespace bwq::shell::views {
namespace {

// The section names that are registered as layouts; a test that writes another section would need
// it added here first.
constexpr std::string_view kSections[] = {"users", "fileareas", "events"};

class LayoutSettingsTest : public ::testing::Test {
 protected:
  // The registry and the layouts outlive a single test. Emptying the registry before registering
  // keeps the sections from meeting what an earlier test left, and TearDown clears both again.
  void SetUp() override {
    settings::ResetRegistry();
    RegisterLayoutSettings(kSections);
  }
  void TearDown() override {
    settings::ResetRegistry();
    ClearLayouts();
  }
  // Returns the mistakes found, so an empty vector means the file was taken. The messages begin
  // with the bare file name, without the directory.
  std::vector<std::string> Load(const std::string& text) {
    dir.WriteFile("BWQuen.ini", text);
    return settings::LoadFile(dir.Path("BWQuen.ini"));
  }
  bwq::testing::DosTestDir dir;
};

TEST_F(LayoutSettingsTest, EachSectionBecomesTheLayoutOfItsEntry) {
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
  // A registered section that the file leaves out has no layout, which is no mistake.
  EXPECT_EQ(FindLayout("events"), nullptr);

  // Loading again starts afresh.
  EXPECT_EQ(Load("[events]\nfile = EVENTS.BBS\nrecord = 4\nfield = Hour, byte, 0\n"),
            std::vector<std::string>{});
  // The second file has no [users], so the layout from the first one must be gone.
  EXPECT_EQ(FindLayout("users"), nullptr);
  EXPECT_TRUE(FindLayout("events"));
}

// Bio runs over Name and also past the 35 bytes of the record, yet only the overlap is told.
TEST_F(LayoutSettingsTest, MistakesAreToldWithTheirLinesAndTheLayoutIsNotTaken) {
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
  // One mistake rejects the whole layout, including the fields that were right.
  EXPECT_EQ(FindLayout("users"), nullptr);
  // Offset 32 and four bytes make 32 to 35, while a record of 35 bytes ends at byte 34.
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

}  // namespace
}  // namespace bwq::shell::views
