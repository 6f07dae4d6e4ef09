// The DOS utilities through the real shell on a terminal: free space of the
// current drive, a copy, and a date the host does not let the shell set,
// with the clock back on the main screen after.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"

namespace bwq {
namespace {

namespace fs = std::filesystem;
using rig::Key;
using rig::PtyTerminal;
using testing::ReadAll;
using testing::WriteAll;

class UtilitiesDialogsTest : public testing::ShellBoardTest {
 protected:
  void SetUp() override {
    ShellBoardTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directory(dir_ / "BBS");
    fs::create_directory(dir_ / "WORK");
    testing::WriteAll(dir_ / "Bwquen.Mnu", std::string(15 * MenuItemRecord::kSize, '\0'));
    // The shell's directories on drive B, mapped onto the temporary one.
    ConfigRecord config;
    config.SetMenuPath("B:\\");
    config.SetBbsPath("B:\\BBS");
    config.SetWorkPath("B:\\WORK");
    testing::WriteAll(dir_ / "BWQuen.CFG", testing::RecordBytes(config));
  }

  // Opens "DOS Utils" from the main bar.
  void OpenUtilities(PtyTerminal& term) {
    WaitForMainScreen(term);
    if (HasFatalFailure()) return;
    term.Send("d");
    ASSERT_TRUE(term.WaitForText("< Utilities Menu >")) << term.Dump();
  }
};

TEST_F(UtilitiesDialogsTest, FreeSpaceOfTheCurrentDriveThenTheClockIsBack) {
  PtyTerminal term(Program());
  ASSERT_TRUE(term.Started()) << term.Error();
  OpenUtilities(term);
  term.SendKey(Key::kEnter);
  ASSERT_TRUE(term.WaitForText(" Enter Drive To Check:")) << term.Dump();
  term.Send("0\r");
  ASSERT_TRUE(term.WaitForText(" Please Wait, Checking Drive Current")) << term.Dump();
  ASSERT_TRUE(term.WaitForText("Another Drive...>")) << term.Dump();
  std::regex free_line(R"(.* Your Drive Has\.{10} \d+ Bytes free.*)");
  bool found = false;
  for (int r = 1; r <= 25; ++r) found = found || std::regex_match(term.Row(r), free_line);
  EXPECT_TRUE(found) << term.Dump();
  term.Send("q\r");
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("Free Space On Drive ]"); }))
      << term.Dump();
  term.SendKey(Key::kEsc);
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("< Utilities Menu >"); })) << term.Dump();
  // The clock runs again at column 42 of row 16.
  EXPECT_TRUE(term.WaitUntil([&] { return ClockShown(term); })) << term.Dump();
  EXPECT_TRUE(term.WaitForText("Menu of Dos Utilities Built into BWQuen 3.50")) << term.Dump();
}

TEST_F(UtilitiesDialogsTest, CopyAFileKeepingTheSource) {
  std::string bytes(1000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteAll(dir_ / "a.dat", bytes);
  PtyTerminal term(Program());
  ASSERT_TRUE(term.Started()) << term.Error();
  OpenUtilities(term);
  term.SendKey(Key::kDown);
  term.SendKey(Key::kEnter);
  ASSERT_TRUE(term.WaitForText(" Keep File After Copy <Y/N>?")) << term.Dump();
  term.Send("y\r");
  ASSERT_TRUE(term.WaitForText(" Enter Path & File Name to Copy:")) << term.Dump();
  term.Send("a.dat\r");
  ASSERT_TRUE(term.WaitForText(" Enter Path & New(or Same) File Name To Copy To:")) << term.Dump();
  term.Send("b.dat\r");
  ASSERT_TRUE(term.WaitForText(" File Successfully Copied ")) << term.Dump();
  EXPECT_EQ(ReadAll(dir_ / "b.dat"), bytes);
  EXPECT_TRUE(fs::exists(dir_ / "a.dat"));
  term.Send("\r");
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("File Successfully Copied"); }))
      << term.Dump();
  EXPECT_TRUE(term.WaitForText("< Utilities Menu >")) << term.Dump();
}

// Today's date as the date dialog writes it: year, month and day right-aligned
// in 4, 2 and 2 columns.
std::string DialogDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%4d/%2d/%2d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

// Without the right to set the clock (the child runs without CAP_SYS_TIME,
// as root too) a real date is refused, and the dialog shows the date that the
// host kept.
TEST_F(UtilitiesDialogsTest, ARefusedDateShowsTheDateTheHostKept) {
  rig::ProgramOptions options = Program();
  options.drop_sys_time = true;
  PtyTerminal term(options);
  ASSERT_TRUE(term.Started()) << term.Error();
  OpenUtilities(term);
  term.SendKey(Key::kEnd);  // "Ck Environment Settings", then up to "Set System Date"
  term.SendKey(Key::kUp);
  term.SendKey(Key::kUp);
  term.SendKey(Key::kEnter);
  ASSERT_TRUE(term.WaitForText("< Marowind Brinwold Assistant Help Screen >")) << term.Dump();
  ASSERT_TRUE(term.WaitForText("Enter Year ")) << term.Dump();
  const std::string before = DialogDate(std::time(nullptr));
  term.Send("1991\r3\r5\r");
  ASSERT_TRUE(term.WaitForText("Set Date Again..>")) << term.Dump();
  const std::string after = DialogDate(std::time(nullptr));
  std::string shown;
  for (int r = 1; r <= 25 && shown.empty(); ++r) {
    std::string row = term.Row(r);
    if (std::size_t at = row.find("You Entered: "); at != std::string::npos) {
      shown = row.substr(at + 13, 10);
    }
  }
  EXPECT_TRUE(shown == before || shown == after) << term.Dump();
  EXPECT_NE(shown, "1991/ 3/ 5");
  term.Send("q\r");
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("Help Screen"); })) << term.Dump();
  EXPECT_TRUE(term.WaitForText("< Utilities Menu >")) << term.Dump();
}

}  // namespace
}  // namespace bwq
