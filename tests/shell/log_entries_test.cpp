// The "BW Logs" entries in their window: which file, the picker for a
// missing one, the viewer, and printing to a fake printer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "platform/settings.h"
#include "screen/kit.h"
#include "shell/settings_sections.h"
#include "shell/views_menu.h"
#include "tests/shell/entry_rows.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/headless_host.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_rows.h"
#include "tests/support/timed_device.h"

namespace bwq::shell::views {
namespace {

using ::testing::HasSubstr;
using testing::LogRow;
using testing::RowText;
using testing::RunEntry;

class LogEntriesTest : public ::testing::Test {
 protected:
  LogEntriesTest() {
    settings::ResetRegistry();
    RegisterSettingsSections();
    crt::Reset();
    InitWindows();
    OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 8, 0, 0);
    dir.WriteFile("CALLERS.LOG", "first call\r\nJ\x84ger called\r\nlast call\r\n");
    // A fake printer: records its input, and fails when asked to.
    dir.WriteFile(
        "fakelp",
        "#!/bin/sh\ncat > \"$1\"\n[ -n \"$2\" ] && { echo \"$2\" >&2; exit 3; }\nexit 0\n");
    chmod(dir.Path("fakelp").c_str(), 0755);
    dir.Cd("");
  }
  ~LogEntriesTest() override {
    settings::LoadFile(dir.Path("none.ini"));
    settings::ResetRegistry();
  }
  void Settings(const std::string& text) {
    dir.WriteFile("BWQuen.ini", text);
    ASSERT_THAT(settings::Load(), ::testing::IsEmpty());
  }
  // Runs an entry until its keys run out; gives the inside's rows as text.
  std::string Run(std::string_view label) {
    host.RunFor(100'000);
    try {
      RunEntry(LogRow(label));
    } catch (OutOfKeys&) {
    }
    std::string all;
    for (int r = 2; r <= 24; ++r) all += RowText(r, 2, 79) + "\n";
    return all;
  }
  testing::TimedHost host;
  testing::DosTestDir dir;
};

TEST_F(LogEntriesTest, DisplayShowsTheLogAtItsEnd) {
  std::string shown = Run("Display Callers Log");
  EXPECT_THAT(shown, HasSubstr("first call"));
  EXPECT_THAT(shown, HasSubstr("Jäger called"));
  EXPECT_THAT(RowText(25), HasSubstr("Line 1 End"));
}

TEST_F(LogEntriesTest, MissingFileOpensThePickerAndF2KeepsTheChoice) {
  Settings("; my board\n[logs]\n");
  dir.WriteFile("NEWS.TXT", "news of the week\r\n");
  host.device.Type("N");
  host.device.TypeExtended(key::kF2);
  std::string shown = Run("View BW Newsletter");
  EXPECT_THAT(shown, HasSubstr("news of the week"));
  EXPECT_EQ(dir.ReadFile("BWQuen.ini"), "; my board\n[logs]\nview_newsletter = NEWS.TXT\n");
  // From now on without the picker.
  EXPECT_THAT(Run("View BW Newsletter"), HasSubstr("news of the week"));

  // Esc in the picker returns; nothing is saved.
  host.device.Type("\x1b");
  host.RunFor(100'000);
  RunEntry(LogRow("View BW Newsletter"));  // returns (no keys left over)
  EXPECT_EQ(host.device.Pending(), 0u);
  dir.WriteFile("NEWS.TXT", "");
}

TEST_F(LogEntriesTest, AChoiceThatCannotBeSavedHoldsForThisRun) {
  Settings("[logs]\n");
  chmod(dir.Path("BWQuen.ini").c_str(), 0444);
  dir.WriteFile("NEWS.TXT", "news of the week\r\n");
  host.device.Type("N");
  host.device.TypeExtended(key::kF2);
  EXPECT_THAT(Run("View BW Newsletter"), HasSubstr("BWQuen.ini is read-only."));
  // For the rest of this run the entry shows the chosen file at once.
  EXPECT_THAT(Run("View BW Newsletter"), HasSubstr("news of the week"));
  EXPECT_EQ(dir.ReadFile("BWQuen.ini"), "[logs]\n");
}

TEST_F(LogEntriesTest, PrintSendsUtf8LinesToTheCommand) {
  Settings("[printer]\ncommand = " + dir.Path("fakelp") + " " + dir.Path("printed") + "\n");
  std::string shown = Run("Print Callers Log");
  EXPECT_THAT(shown, HasSubstr("Printing CALLERS.LOG to " + dir.Path("fakelp")));
  EXPECT_THAT(shown, HasSubstr("3 of 3 lines"));
  EXPECT_THAT(shown, HasSubstr("Printed 3 lines to " + dir.Path("fakelp")));
  EXPECT_EQ(dir.ReadFile("printed"), "first call\nJäger called\nlast call\n");
}

TEST_F(LogEntriesTest, PrintFailureSaysWhy) {
  Settings("[printer]\ncommand = " + dir.Path("fakelp") + " " + dir.Path("printed") +
           " \"out of paper\"\n");
  EXPECT_THAT(Run("Print Callers Log"),
              HasSubstr("Printing failed after 3 of 3 lines: exit status 3: out of paper."));
  Settings("[printer]\ncommand = nosuchlp -d office\n");
  EXPECT_THAT(Run("Print Callers Log"), HasSubstr("Nothing was printed: \"nosuchlp\" not found."));
}

TEST_F(LogEntriesTest, PrintToADeviceGetsTheFilesOwnBytes) {
  dir.WriteFile("lp0", "");
  Settings("[printer]\ndevice = " + dir.Path("lp0") + "\n");
  EXPECT_THAT(Run("Print Callers Log"), HasSubstr("Printed 3 lines to " + dir.Path("lp0")));
  EXPECT_EQ(dir.ReadFile("lp0"), "first call\r\nJ\x84ger called\r\nlast call\r\n\f");
}

TEST_F(LogEntriesTest, EscCancelsPrinting) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "call number " + std::to_string(i) + "\r\n";
  dir.WriteFile("TARVEX.LOG", big);
  // A spooler that prints what it has once its input ends.
  dir.WriteFile("spooler", "#!/bin/sh\ncat > \"$1.part\"\nmv \"$1.part\" \"$1\"\n");
  chmod(dir.Path("spooler").c_str(), 0755);
  Settings("[printer]\ncommand = " + dir.Path("spooler") + " " + dir.Path("printed") + "\n");
  host.device.Type("\x1b");
  std::string shown = Run("Print Tarvex Log ");
  ASSERT_THAT(shown, HasSubstr("Cancelled after "));
  // The count above says what the message says.
  std::size_t at = shown.find("Cancelled after ") + 16;
  std::string lines = shown.substr(at, shown.find(' ', at) - at);
  EXPECT_THAT(shown, HasSubstr("   " + lines + " of 20000 lines  ")) << shown;
  // The job cut short never reached the end of its input: nothing printed.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("printed")));
}

TEST_F(LogEntriesTest, NoPrinterSaysHowToSetOneUp) {
  testing::ScopedEnv path("PATH", dir.Path("nowhere"));
  EXPECT_THAT(Run("Print Hollasop Log"), HasSubstr("No printer is set up"));
  std::string shown = Run("Print Hollasop Log");
  EXPECT_THAT(shown, HasSubstr("[printer]"));
  // The three examples stand in columns.
  std::size_t command = shown.find("command = ");
  std::size_t device = shown.find("device = ");
  std::size_t file = shown.find("file = ");
  ASSERT_NE(file, std::string::npos);
  EXPECT_EQ(command % 79, device % 79);
  EXPECT_EQ(file % 79, device % 79);
  EXPECT_EQ(shown.find("(a program", command) - command, shown.find("(a printer", device) - device);
  EXPECT_EQ(shown.find("(a file", file) - file, shown.find("(a printer", device) - device);
}

// Every entry of the menu, its file missing and no printer: one key (Esc in
// the picker, any key after the printer message) returns with the window
// stack as it was.
TEST_F(LogEntriesTest, EveryEntryReturnsWithTheWindowStackAsFound) {
  testing::ScopedEnv path("PATH", dir.Path("nowhere"));
  dir.WriteFile("CALLERS.LOG", "");
  std::remove(dir.Path("CALLERS.LOG").c_str());
  for (const LogEntry& e : LogsEntries) {
    SCOPED_TRACE(std::string(e.label));
    ASSERT_TRUE(e.run);
    host.device.Type("\x1b");
    host.RunFor(100'000);
    RunEntry(e);
    EXPECT_EQ(host.device.Pending(), 0u);
    EXPECT_EQ(OpenWindowCount(), 1);
  }
}

TEST_F(LogEntriesTest, EmptyFileSaysSo) {
  dir.WriteFile("BWMAIN.ANS", "");
  EXPECT_THAT(Run("Display BWMain Answers "), HasSubstr("BWMAIN.ANS is empty."));
}

}  // namespace
}  // namespace bwq::shell::views
