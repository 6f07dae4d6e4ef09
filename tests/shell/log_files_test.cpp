/*
 * Checks how each log entry, known by index, gets its file name: from its own setting, else for a
 * print entry from the matching display entry, else a built-in default. Names are code page 437 in
 * memory and UTF-8 in BWQuen.ini, so both directions of the conversion are tested.
 */
#include "shell/views/log_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/support/dos_test_dir.h"

namespace bwq::shell::views {
namespace {

class LogFilesTest : public ::testing::Test {
 protected:
  LogFilesTest() {
    settings::ResetRegistry();
    RegisterLogSettings();
    dir.Cd("");
  }
  ~LogFilesTest() override {
    // Loaded while the log keys are still registered, so the order with the reset below matters.
    settings::LoadFile(dir.Path("none.ini"));
    settings::ResetRegistry();
  }
  testing::DosTestDir dir;
};

TEST_F(LogFilesTest, DefaultsSettingsAndFallBack) {
  ASSERT_THAT(settings::Load(), ::testing::IsEmpty());
  EXPECT_EQ(LogFileName(0), "CALLERS.LOG");
  EXPECT_EQ(LogFileName(3), "CALLERS.LOG");
  EXPECT_EQ(LogFileName(11), "BWNEWS.TXT");
  // A print entry of a displayed log takes the display entry's setting
  // unless it has its own; names are code page 437.
  dir.WriteFile("BWQuen.ini",
                "[logs]\ndisplay_callers = ANRUFE\xc3\x84.LOG\nprint_hollasop = H.LOG\n");
  ASSERT_THAT(settings::Load(), ::testing::IsEmpty());
  EXPECT_EQ(LogFileName(0), "ANRUFE\x8e.LOG");
  EXPECT_EQ(LogFileName(3), "ANRUFE\x8e.LOG");
  // The fallback runs one way: print_hollasop changes entry 4 and leaves display entry 1 at its
  // default.
  EXPECT_EQ(LogFileName(1), "HOLLASOP.LOG");
  EXPECT_EQ(LogFileName(4), "H.LOG");
  dir.WriteFile("BWQuen.ini", "[logs]\ndisplay_callers = \xe2\x82\xac.LOG\nprint_foo = x\n");
  EXPECT_THAT(
      settings::Load(),
      ::testing::ElementsAre(
          "BWQuen.ini:2: [logs] display_callers: \"\xe2\x82\xac.LOG\" is not a DOS file name",
          "BWQuen.ini:3: [logs] print_foo: unknown key"));
}

TEST_F(LogFilesTest, RememberedChoiceIsSaved) {
  dir.WriteFile("BWQuen.ini", "; keep me\n[logs]\n");
  ASSERT_THAT(settings::Load(), ::testing::IsEmpty());
  EXPECT_EQ(RememberLogFile(9, "TARVEX\x8e.OLD"), "");
  // The choice holds at once, without another Load.
  EXPECT_EQ(LogFileName(9), "TARVEX\x8e.OLD");
  EXPECT_EQ(dir.ReadFile("BWQuen.ini"), "; keep me\n[logs]\nprint_tarvex = TARVEX\xc3\x84.OLD\n");
}

}  // namespace
}  // namespace bwq::shell::views
