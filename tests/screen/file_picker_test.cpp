/*
 * Drives the picker against real files in a test directory, with keys taken from a queue and the
 * screen read back from memory. The fixture writes the files, makes their directory the current
 * one and opens the window the picker draws in. The tests queue their keys before calling
 * PickFile, since nothing can type once it waits, and then look at the choice, the screen or the
 * keys left over.
 */
#include "screen/file_picker.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <functional>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/inside.h"
#include "screen/kit.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq {
namespace {

using testing::RowText;

class FilePickerTest : public ::testing::Test {
 protected:
  FilePickerTest() {
    crt::Reset();
    InitWindows();
    // The files' ages: the newest first in the list.
    const std::pair<const char*, int> files[] = {
        {"old.log", 300}, {"CALLERS.OLD", 100}, {"news.txt", 200}, {"bwmain.que", 50}};
    // One number is both size and age: old.log gets 300 bytes and a time 300 seconds before
    // 1700000000, which puts it last in the list.
    for (auto [name, age] : files) {
      dir.WriteFile(name, std::string(static_cast<std::size_t>(age), 'x'));
      // Access time, then modification time. Fixed values keep the order and the dates the same
      // whenever the test runs.
      struct timeval times[2] = {{1700000000 - age, 0}, {1700000000 - age, 0}};
      utimes(dir.Path(name).c_str(), times);
    }
    dir.MakeDirs("subdir");  // not a regular file: not listed
    // PickFile is given no directory and lists the current one.
    dir.Cd("");
    OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 8, 0, 0);
  }
  HeadlessHost host;
  testing::DosTestDir dir;
};

TEST_F(FilePickerTest, NewestFirstWithSizeAndDate) {
  auto files = ListRegularFiles(dir.Path());
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].name, "bwmain.que");
  EXPECT_EQ(files[1].name, "CALLERS.OLD");
  EXPECT_EQ(files[3].name, "old.log");
  EXPECT_EQ(files[3].size, 300);
  host.device.Type("\x1b");
  EXPECT_EQ(PickFile("CALLERS.LOG is not here."), std::nullopt);
}

// The cases share one key queue, so each must use up its own keys; a leftover would become the
// first key of the next pick.
TEST_F(FilePickerTest, KeysMoveAndChoose) {
  struct Case {
    std::function<void(HeadlessDevice&)> keys;
    std::optional<std::string> name;
    bool remember;
  };
  const Case cases[] = {
      {[](HeadlessDevice& d) { d.Type("\r"); }, "bwmain.que", false},
      {[](HeadlessDevice& d) {
         d.TypeExtended(key::kDown);
         d.Type("\r");
       },
       "CALLERS.OLD", false},
      {[](HeadlessDevice& d) {
         d.TypeExtended(key::kEnd);
         d.TypeExtended(key::kF2);
       },
       "old.log", true},
      {[](HeadlessDevice& d) {
         d.TypeExtended(key::kPgDn);
         d.TypeExtended(key::kHome);
         // Up on the first row stays there; going round to the end would pick old.log.
         d.TypeExtended(key::kUp);
         d.Type("\r");
       },
       "bwmain.que", false},
      // First letters without regard to case, round the end of the list.
      {[](HeadlessDevice& d) { d.Type("n\r"); }, "news.txt", false},
      {[](HeadlessDevice& d) { d.Type("ob\r"); }, "bwmain.que", false},
      {[](HeadlessDevice& d) { d.Type("\x1b"); }, std::nullopt, false},
  };
  for (const Case& c : cases) {
    c.keys(host.device);
    auto picked = PickFile("Choose");
    ASSERT_EQ(picked.has_value(), c.name.has_value());
    if (!picked) continue;
    EXPECT_EQ(picked->name, *c.name);
    EXPECT_EQ(picked->remember, c.remember);
  }
}

TEST_F(FilePickerTest, ListShowsInTheWindowAndIsClearedAfter) {
  host.device.TypeExtended(key::kDown);
  host.device.Type("\x1b");
  EXPECT_EQ(PickFile("CALLERS.LOG is not here. Choose a file:"), std::nullopt);
  // After Esc the inside is cleared again; the frame stays.
  EXPECT_EQ(RowText(2, 2, 79), std::string(78, ' '));
  EXPECT_EQ(RowText(1, 1, 1), "╔");

  // While it waits: the heading, the list with the selection bar, the keys.
  host.device.TypeExtended(key::kDown);
  // No key ends this pick: the queue runs dry after Down, and the exception leaves the screen as
  // it stood while waiting.
  EXPECT_THROW(PickFile("CALLERS.LOG is not here. Choose a file:"), OutOfKeys);
  EXPECT_EQ(RowText(2, 2, 40), "CALLERS.LOG is not here. Choose a file:");
  EXPECT_EQ(RowText(4, 2, 13), " bwmain.que ");
  // The day's last digit is left open: the time falls late on 14 November in UTC, so it is already
  // the 15th further east.
  EXPECT_NE(RowText(4, 60, 79).find("2023-11-1"), std::string::npos) << RowText(4);
  EXPECT_NE(RowText(7, 2, 79).find("300"), std::string::npos);
  EXPECT_EQ(Screen().Attr(5, 2), InverseOf(MakeAttr(14, 0)));  // the second row is chosen
  EXPECT_EQ(Screen().Attr(4, 2), MakeAttr(14, 0));
  EXPECT_EQ(RowText(24, 2, 20), "Enter: open it   F2");
}

TEST_F(FilePickerTest, EmptyDirectorySaysSo) {
  testing::DosTestDir empty;
  empty.Cd("");
  host.device.Type(" ");
  EXPECT_EQ(PickFile("Choose"), std::nullopt);
  // The space was taken, so the message waited for a key before returning.
  EXPECT_EQ(host.device.Pending(), 0u);
}

}  // namespace
}  // namespace bwq
