/*
 * Runs the text viewer on files in a test directory, with scripted keys and a virtual clock, and
 * checks the screen it leaves. Most tests queue keys or set a file change for a given moment, then
 * call View, which lets the viewer run until the device throws OutOfKeys and so catches the screen
 * as it stood while waiting. View also takes the position field off the bottom frame line for
 * Status. Tests of the way out call ViewTextFile directly with a key that ends it. Keys, file
 * changes and stop_at must therefore be set before the viewer is started.
 */
#include "screen/text_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/inside.h"
#include "screen/kit.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"
#include "tests/support/timed_device.h"

namespace bwq {
namespace {

using testing::RowText;
using testing::TimedDevice;

class TextViewerTest : public ::testing::Test {
 protected:
  TextViewerTest() {
    host.RunFor(1'000'000);
    crt::Reset();
    InitWindows();
    OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 8, 0, 0);
    FrameTitle(2, MakeAttr(14, 1), " [ Hollasop Viewer ] ");
    FrameTitle(4, MakeAttr(14, 4), " [ Use Pause to View ] ");
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    dir.WriteFile("CALLERS.LOG", text);
    bottom_frame = RowText(25);
    // Must come after both titles are drawn, as the saved row includes the lower one.
    SaveFrame();
  }

  // Runs the viewer until its keys are used up; the screen is then as the
  // viewer left it while waiting.
  // The position field is read, and the frame line put back as the viewer
  // would on its way out.
  void View(bool at_end, const std::string& name = "CALLERS.LOG") {
    // A stop time still ahead was set by the test and is kept; one already passed, as after an
    // earlier View, is moved on so that the viewer gets time to run.
    if (device.stop_at <= time.now_ms) device.stop_at = time.now_ms + 100'000;
    try {
      ViewTextFile(dir.Path(name), {at_end, name});
      ADD_FAILURE() << "the viewer returned before its keys ran out";
    } catch (OutOfKeys&) {
    }
    std::string field = RowText(25, 40, 78);
    std::size_t text = field.find(' ');
    status = text == std::string::npos ? "" : field.substr(text);
    EXPECT_EQ(field.substr(0, text), Repeat("═", 39 - static_cast<int>(status.size())));
    // The exception skipped the viewer's own way out, so without this the next View would start
    // with an old status on the frame. Columns count from 1, the saved vectors from 0.
    for (int c = 1; c <= 80; ++c) Screen().Put(25, c, frame_chars[c - 1], frame_attrs[c - 1]);
  }
  static std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }
  // Keeps character codes and attributes, since RowText gives only the text and could not restore
  // the colours.
  void SaveFrame() {
    for (int c = 1; c <= 80; ++c) {
      frame_chars.push_back(Screen().Char(25, c));
      frame_attrs.push_back(Screen().Attr(25, c));
    }
  }
  std::string Status() const { return status; }

  // Set by View and valid until the next one; empty if the field held no blank.
  std::string status;
  std::vector<uint8_t> frame_chars, frame_attrs;

  testing::TimedHost host;
  // These two refer into host, so host has to be declared before them.
  VirtualTime& time = host.time;
  TimedDevice& device = host.device;
  testing::DosTestDir dir;
  std::string bottom_frame;
};

TEST_F(TextViewerTest, OpensAtTheStartOrTheEndAndGivesTheWindowBack) {
  View(false);
  EXPECT_EQ(RowText(2, 2, 12), "line 1     ");
  EXPECT_EQ(RowText(24, 2, 12), "line 23    ");
  EXPECT_EQ(Status(), " Line 1 ");
  EXPECT_EQ(RowText(1, 31, 51), " [ Hollasop Viewer ] ");
  EXPECT_EQ(RowText(25, 3, 25), " [ Use Pause to View ] ");

  View(true);
  EXPECT_EQ(RowText(2, 2, 12), "line 78    ");
  EXPECT_EQ(RowText(24, 2, 12), "line 100   ");
  EXPECT_EQ(Status(), " 100% ");

  // Esc ends the viewer normally, so this call bypasses View and has to move stop_at ahead itself.
  // The viewer must then blank the inside and restore the frame line.
  device.Type("\x1b");
  device.stop_at = time.now_ms + 100'000;
  ViewTextFile(dir.Path("CALLERS.LOG"), {false, "CALLERS.LOG"});
  EXPECT_EQ(RowText(2, 2, 79), std::string(78, ' '));
  EXPECT_EQ(RowText(25), bottom_frame);
}

TEST_F(TextViewerTest, KeysMoveThePage) {
  struct Case {
    std::function<void(HeadlessDevice&)> keys;
    bool at_end;
    std::string top;
    std::string status;
  };
  const Case cases[] = {
      {[](HeadlessDevice& d) {
         d.TypeExtended(key::kDown);
         d.TypeExtended(key::kDown);
       },
       false, "line 3", " Line 3 "},
      {[](HeadlessDevice& d) { d.TypeExtended(key::kUp); }, false, "line 1", " Line 1 "},
      {[](HeadlessDevice& d) {
         // Space pages down like PgDn, and each page is 23 lines: 1, 24, 47.
         d.TypeExtended(key::kPgDn);
         d.Type(" ");
       },
       false, "line 47", " Line 47 "},
      {[](HeadlessDevice& d) {
         d.TypeExtended(key::kPgDn);
         d.TypeExtended(key::kPgUp);
       },
       false, "line 1", " Line 1 "},
      // Past the last page the page stays.
      {[](HeadlessDevice& d) {
         // The tops are 24, 47 and 70, then 78, where the remaining presses change nothing.
         for (int i = 0; i < 6; ++i) d.TypeExtended(key::kPgDn);
       },
       false, "line 78", " Line 78 End "},
      {[](HeadlessDevice& d) { d.TypeExtended(key::kPgUp); }, true, "line 55", " 76% "},
      {[](HeadlessDevice& d) {
         // Home turns the percentage back into a line number, as End in the next case does the
         // reverse.
         d.TypeExtended(key::kUp);
         d.TypeExtended(key::kHome);
       },
       true, "line 1", " Line 1 "},
      {[](HeadlessDevice& d) {
         d.TypeExtended(key::kEnd);
         d.TypeExtended(key::kDown);
       },
       false, "line 78", " 100% "},
  };
  for (const Case& c : cases) {
    c.keys(device);
    View(c.at_end);
    EXPECT_EQ(RowText(2, 2, static_cast<int>(1 + c.top.size())), c.top);
    EXPECT_EQ(Status(), c.status);
  }
}

TEST_F(TextViewerTest, TextRulesOnScreen) {
  std::string bytes = "a\tb\r\n";
  bytes += std::string(90, '-') + "END\r\n";
  bytes += "\x01\x07\x1b\xdb\r\n";
  // The 0x1A byte ends the text, so neither the rest of this line nor a further line may show.
  bytes += "last\x1a after the end\r\n";
  dir.WriteFile("T.TXT", bytes);
  View(false, "T.TXT");
  EXPECT_EQ(RowText(2, 2, 12), "a       b  ");
  EXPECT_EQ(RowText(3, 78, 79), "--");
  EXPECT_EQ(RowText(4, 2, 5), "☺•←█");
  EXPECT_EQ(RowText(5, 2, 20), "last               ");
  EXPECT_EQ(RowText(6, 2, 20), std::string(19, ' '));
  // Sideways to the long line's end.
  device.TypeExtended(key::kRight);
  device.TypeExtended(key::kRight);
  View(false, "T.TXT");
  // Two presses of Right shift the text by 16 columns. END follows 90 dashes, so it moves to
  // column 2 + 90 - 16 = 76, while the nine columns of the first line are shifted out of view.
  EXPECT_EQ(RowText(3, 2 + 90 - 16, 2 + 90 - 16 + 2), "END");
  EXPECT_EQ(RowText(2, 2, 4), "   ");
}

TEST_F(TextViewerTest, FindWithoutRegardToCaseAndAgain) {
  dir.WriteFile("N.TXT", "Alpha\r\n" + std::string(40, '\n') + "the Needle one\r\n" +
                             std::string(40, '\n') + "needle two\r\n");
  device.Type("/NEEDLE\r");
  View(false, "N.TXT");
  EXPECT_EQ(RowText(2, 2, 15), "the Needle one");
  EXPECT_EQ(Screen().Attr(2, 6), InverseOf(MakeAttr(14, 0)));  // the match is marked
  EXPECT_EQ(Screen().Attr(2, 11), InverseOf(MakeAttr(14, 0)));
  EXPECT_EQ(Screen().Attr(2, 12), MakeAttr(14, 0));

  device.Type("/needle\r");
  device.TypeExtended(key::kF6);
  View(false, "N.TXT");
  EXPECT_EQ(RowText(24, 2, 11), "needle two");  // the last page: the line's on it
  EXPECT_EQ(Screen().Attr(24, 2), InverseOf(MakeAttr(14, 0)));

  // Round the end to the first again.
  device.Type("/needle\rnn");
  View(false, "N.TXT");
  EXPECT_EQ(RowText(2, 2, 15), "the Needle one");

  device.Type("/haystack\r");
  View(false, "N.TXT");
  // The message may stand on any row, so all 25 are searched.
  bool said = false;
  for (int r = 1; r <= 25; ++r)
    said |= RowText(r).find("\"haystack\" was not found.") != std::string::npos;
  EXPECT_TRUE(said);
}

// Followed at once, where a look once a second would come too late; and
// while nothing changes nothing wakes the viewer.
TEST_F(TextViewerTest, GrowingLogShowsItsNewLinesAtOnceAndRestsWhileNothingChanges) {
  device.action_at = 2500;
  device.action = [&] {
    std::ofstream(dir.Path("CALLERS.LOG"), std::ios::app) << "line 101\r\nline 102\r\n";
  };
  device.stop_at = 2501;
  View(true);
  EXPECT_EQ(RowText(24, 2, 12), "line 102   ");
  EXPECT_EQ(RowText(2, 2, 12), "line 80    ");
  // A minute without a change: no timed wait at all.
  device.waits = 0;
  device.TypePause(60'000);
  device.stop_at = time.now_ms + 60'001;
  View(true);
  // The device counts only waits with a time limit here, so a viewer that polled the file would
  // raise this.
  EXPECT_EQ(device.waits, 0);
}

// A log truncated, or moved aside or removed and begun afresh, shows its
// new text at once.
TEST_F(TextViewerTest, TruncatedOrRotatedLogShowsItsNewTextAtOnce) {
  // Each change leaves other text behind, so the log is written back before every round.
  const std::string log = dir.ReadFile("CALLERS.LOG");
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"truncated", [&] { dir.WriteFile("CALLERS.LOG", "fresh 1\r\nfresh 2\r\n"); }},
      {"moved aside",
       [&] {
         std::filesystem::rename(dir.Path("CALLERS.LOG"), dir.Path("CALLERS.OLD"));
         dir.WriteFile("CALLERS.LOG", "fresh 1\r\nfresh 2\r\n");
       }},
      {"removed",
       [&] {
         std::filesystem::remove(dir.Path("CALLERS.LOG"));
         dir.WriteFile("CALLERS.LOG", "fresh 1\r\nfresh 2\r\n");
       }},
  };
  for (const auto& [what, each] : changes) {
    SCOPED_TRACE(what);
    // An ordinary reference for the lambda below to capture, which some compilers refuse for a
    // structured binding.
    const std::function<void()>& change = each;
    dir.WriteFile("CALLERS.LOG", log);
    device.action_at = time.now_ms + 700;
    // Then the new file is the one watched: it grows at once too.
    device.action = [&] {
      change();
      device.action_at = time.now_ms + 700;
      device.action = [&] {
        std::ofstream(dir.Path("CALLERS.LOG"), std::ios::app) << "fresh 3\r\n";
      };
      // Set only once the second write has its time, so that the run ends 1 ms after "fresh 3" is
      // added.
      device.stop_at = device.action_at + 1;
    };
    View(true);
    EXPECT_EQ(RowText(2, 2, 12), "fresh 1    ");
    EXPECT_EQ(RowText(4, 2, 12), "fresh 3    ");
  }
}

// A log truncated and written anew between two looks, to as many bytes as
// before or more, shows its new text at once as a truncated one does.
TEST_F(TextViewerTest, LogRewrittenToTheSameSizeOrMoreShowsItsNewText) {
  // The old text is 18 bytes; these are 18 and 26. The size alone shows no change in the first
  // case and looks like plain growth in the second.
  for (const std::string after : {"after truncation\r\n", "after truncation, longer\r\n"}) {
    SCOPED_TRACE(after);
    dir.WriteFile("CALLERS.LOG", "before, 18 bytes\r\n");
    device.action_at = time.now_ms + 700;
    device.action = [&] { dir.WriteFile("CALLERS.LOG", after); };
    device.stop_at = device.action_at + 1;
    View(true);
    std::string line = after.substr(0, after.size() - 2);
    // Padded to the 29 cells of columns 2 to 30, so that leftovers of a longer old line would
    // show.
    line.resize(29, ' ');
    EXPECT_EQ(RowText(2, 2, 30), line);
    EXPECT_EQ(Status(), " Line 1 End ");
  }
}

TEST_F(TextViewerTest, LogRemovedAtTheEndStaysShownAndTheFieldSaysSo) {
  device.action_at = time.now_ms + 1500;
  device.action = [&] { std::filesystem::remove(dir.Path("CALLERS.LOG")); };
  // Holds PgUp back until after the removal at 1500 ms, so the key has to page through text whose
  // file is gone.
  device.TypePause(2500);  // noticed within a second
  device.TypeExtended(key::kPgUp);
  device.stop_at = time.now_ms + 5000;
  View(true);
  EXPECT_EQ(RowText(2, 2, 12), "line 55    ");  // what was read still reads
  EXPECT_EQ(Status(), " 76%, file removed ");
}

TEST_F(TextViewerTest, FileRemovedOrReplacedAwayFromTheEndIsSaidAtTheNextKey) {
  const std::string log = dir.ReadFile("CALLERS.LOG");
  auto rotate = [&] {
    std::filesystem::rename(dir.Path("CALLERS.LOG"), dir.Path("CALLERS.OLD"));
    dir.WriteFile("CALLERS.LOG", "fresh 1\r\nfresh 2\r\n");
  };
  // The first wait for a key comes once the first page is shown.
  device.action = [&] { std::filesystem::remove(dir.Path("CALLERS.LOG")); };
  device.TypeExtended(key::kDown);
  View(false);
  EXPECT_EQ(RowText(2, 2, 12), "line 2     ");
  EXPECT_EQ(Status(), " Line 2, file removed ");

  dir.WriteFile("CALLERS.LOG", log);
  device.action = rotate;
  device.TypeExtended(key::kDown);
  View(false);
  EXPECT_EQ(RowText(2, 2, 12), "line 2     ");  // the old text, still read
  EXPECT_EQ(Status(), " Line 2, file replaced ");

  // At the end the new file is followed.
  dir.WriteFile("CALLERS.LOG", log);
  device.action = rotate;
  device.TypeExtended(key::kEnd);
  device.TypePause(1500);
  View(false);
  EXPECT_EQ(RowText(2, 2, 12), "fresh 1    ");
  EXPECT_EQ(Status(), " Line 1 End ");
}

TEST_F(TextViewerTest, AwayFromTheEndItSleepsUntilAKey) {
  device.TypePause(60'000);
  device.Type("\x1b");
  ViewTextFile(dir.Path("CALLERS.LOG"), {false, "CALLERS.LOG"});
  EXPECT_EQ(device.waits, 0);  // only waits without a limit
}

TEST_F(TextViewerTest, EmptyOrMissingFileSaysWhy) {
  // The end mark is the first byte, so the file has a size of 1 but no text.
  dir.WriteFile("EMPTY.LOG", "\x1a");
  View(false, "EMPTY.LOG");
  EXPECT_NE(RowText(12).find("EMPTY.LOG is empty."), std::string::npos) << RowText(12);
  View(false, "GONE.LOG");
  EXPECT_NE(RowText(12).find("GONE.LOG cannot be read: No such file or directory."),
            std::string::npos)
      << RowText(12);
  device.Type("x");
  ViewTextFile(dir.Path("GONE.LOG"), {false, "GONE.LOG"});  // a key returns
  EXPECT_EQ(RowText(12, 2, 79), std::string(78, ' '));
}

TEST_F(TextViewerTest, BinaryFileShowsWithoutHarm) {
  std::string bytes;
  // 7919 is odd, so each run of 256 bytes holds every byte value once, control codes included.
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>((i * 7919) & 0xff);
  dir.WriteFile("BIN.DAT", bytes);
  for (int i = 0; i < 5; ++i) device.TypeExtended(key::kPgDn);
  device.TypeExtended(key::kEnd);
  device.TypeExtended(key::kPgUp);
  // Neighbouring bytes always differ by 239 modulo 256, so "zz" is never found in either case, and
  // the viewer has to get past that message to reach Esc.
  device.Type("/zz\r \x1b");
  ViewTextFile(dir.Path("BIN.DAT"), {false, "BIN.DAT"});
  EXPECT_EQ(RowText(25), bottom_frame);
}

}  // namespace
}  // namespace bwq
