/*
 * Checks which file name each log entry resolves to and how a chosen name is saved. The fixture
 * registers the log settings and enters a test directory; a test then writes BWQuen.ini there,
 * calls settings::Load and asks LogFileName for an entry's name. The ini file holds UTF-8 while
 * names in memory are code page 437, so both directions of that conversion are checked.
 */
#include "shell/views/log_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "platform/settings.h"
#include "tests/shell/entry_rows.h"
#include "tests/support/dos_test_dir.h"

namespace bwq::shell::views {
namespace {

using testing::LogRow;

class LogFilesTest : public ::testing::Test {
 protected:
  LogFilesTest() {
    settings::ResetRegistry();
    RegisterLogSettings();
    dir.Cd("");
  }
  // The body runs before dir is destroyed, so its path is still usable; no test here writes
  // none.ini.
  ~LogFilesTest() override {
    settings::LoadFile(dir.Path("none.ini"));
    settings::ResetRegistry();
  }
  testing::DosTestDir dir;
};

TEST_F(LogFilesTest, DefaultsSettingsAndFallBack) {
  ASSERT_THAT(settings::Load(), ::testing::IsEmpty());
  EXPECT_EQ(LogFileName(LogRow("Display Callers Log")), "CALLERS.LOG");
  EXPECT_EQ(LogFileName(LogRow("Print Callers Log")), "CALLERS.LOG");
  EXPECT_EQ(LogFileName(LogRow("View BW Newsletter")), "BWNEWS.TXT");
  // A print entry of a displayed log takes the display entry's setting
  // unless it has its own; names are code page 437.
  dir.WriteFile("BWQuen.ini",
                "[logs]\ndisplay_callers = ANRUFE\xc3\x84.LOG\nprint_hollasop = H.LOG\n");
  ASSERT_THAT(settings::Load(), ::testing::IsEmpty());
  EXPECT_EQ(LogFileName(LogRow("Display Callers Log")), "ANRUFE\x8e.LOG");
  EXPECT_EQ(LogFileName(LogRow("Print Callers Log")), "ANRUFE\x8e.LOG");
  EXPECT_EQ(LogFileName(LogRow("Display Hollasop Log")), "HOLLASOP.LOG");
  EXPECT_EQ(LogFileName(LogRow("Print Hollasop Log")), "H.LOG");
  // The euro sign has no code in page 437, so this name is refused, while the C3 84 above became
  // 8E.
  dir.WriteFile("BWQuen.ini", "[logs]\ndisplay_callers = \xe2\x82\xac.LOG\nprint_foo = x\n");
  EXPECT_THAT(
      settings::Load(),
      ::testing::ElementsAre(
          "BWQuen.ini:2: [logs] display_callers: \"\xe2\x82\xac.LOG\" is not a DOS file name",
          "BWQuen.ini:3: [logs] print_foo: unknown key"));
}

// Each entry has a key of its own, and an entry falls back to another's.
TEST(LogRowsTest, KeysAreTheirOwnAndFallBacksNameAnotherEntry) {
  std::set<std::string_view> keys;
  // All keys are gathered before a fallback is looked up, so an entry may name one further down
  // the table.
  for (const LogEntry& e : LogsEntries) {
    SCOPED_TRACE(std::string(e.label));
    EXPECT_FALSE(e.default_file.empty());
    EXPECT_TRUE(keys.insert(e.key).second) << e.key;
  }
  for (const LogEntry& e : LogsEntries) {
    if (e.falls_back_to.empty()) continue;
    SCOPED_TRACE(std::string(e.label));
    EXPECT_NE(e.falls_back_to, e.key);
    EXPECT_TRUE(keys.contains(e.falls_back_to)) << e.falls_back_to;
  }
}

TEST_F(LogFilesTest, RememberedChoiceIsSaved) {
  dir.WriteFile("BWQuen.ini", "; keep me\n[logs]\n");
  ASSERT_THAT(settings::Load(), ::testing::IsEmpty());
  // An empty result means the name was saved; 8E goes to the file as C3 84.
  EXPECT_EQ(RememberLogFile(LogRow("Print Tarvex Log "), "TARVEX\x8e.OLD"), "");
  EXPECT_EQ(LogFileName(LogRow("Print Tarvex Log ")), "TARVEX\x8e.OLD");
  EXPECT_EQ(dir.ReadFile("BWQuen.ini"), "; keep me\n[logs]\nprint_tarvex = TARVEX\xc3\x84.OLD\n");
}

}  // namespace
}  // namespace bwq::shell::views
