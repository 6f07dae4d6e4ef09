// The on-screen clock, the date text and the small helpers of the time unit.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/fake_dos_clock.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq::testing {
namespace {

using namespace bwq::shell;

// These tests run the clock on a headless host with a fake DOS time and read the result back from
// screen cells. StartAt installs the time before it calls ClockOn, which takes its starting value
// from there. After that a test either calls ClockTick directly through Ticks, for exact counts,
// or lets host::Delay drive the ticker. The clock and its counters outlive a single test, so both
// SetUp and TearDown reset them.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.UseDevice(device);
    crt::Reset();
    ResetClockCounters();
    // Every cell a character and colour of its own, to see what the clock keeps.
    for (int r = 1; r <= 25; ++r) {
      // The colour is column plus row, so the cell at row 16, column 42 has attribute 58, a value
      // the tests can work out again later.
      for (int c = 1; c <= 80; ++c) Screen().Put(r, c, 'a' + c % 26, static_cast<uint8_t>(c + r));
    }
  }
  void TearDown() override {
    ClockOff();
    RunExitProcs();
    ResetClockCounters();
    // The host must let go of the fake clock here, because the fixture's members are destroyed
    // after TearDown.
    host.UseClock(nullptr);
  }
  // Column comes before row here and in ClockOn, but Cells takes the row first.
  void StartAt(dos::Time t, int col = 42, int row = 16) {
    fake = std::make_unique<dos::FakeDosClock>(dos::Date{1991, 3, 5, 2}, t);
    host.UseClock(fake.get());
    ClockOn(col, row);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) ClockTick();
  }

  HeadlessHost host;
  // The device is built from host.time, so host has to be declared above it.
  RecordingDevice device{host.time};
  std::unique_ptr<dos::FakeDosClock> fake;
};

TEST_F(ClockTest, ShowsTheTimeInTwelveHourForm) {
  struct Case {
    dos::Time t;
    const char* shown;
  };
  // Midnight shows as hour 0 and noon as 12, a one-digit hour is padded with a blank to keep ten
  // characters, and hundredths are dropped, not rounded.
  const Case cases[] = {
      {{9, 5, 7, 0}, " 9:05:07AM"},     {{0, 0, 0, 0}, " 0:00:00AM"},
      {{12, 0, 0, 0}, "12:00:00PM"},    {{13, 30, 9, 50}, " 1:30:09PM"},
      {{23, 59, 59, 99}, "11:59:59PM"}, {{11, 0, 0, 0}, "11:00:00AM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    StartAt(c.t);
    EXPECT_EQ(Cells(16, 42, 10), c.shown);
    // A clock that is already on ignores another ClockOn, so it must be off before the next case
    // can start.
    ClockOff();
  }
}

TEST_F(ClockTest, RollsOverAtNoonAndMidnight) {
  struct Case {
    dos::Time t;
    int ticks;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {{23, 59, 59, 0}, 18, "11:59:59PM", " 0:00:00AM"},
      {{11, 59, 59, 0}, 18, "11:59:59AM", "12:00:00PM"},
      {{12, 59, 59, 0}, 18, "12:59:59PM", " 1:00:00PM"},
      {{9, 9, 59, 0}, 18, " 9:09:59AM", " 9:10:00AM"},
      // A DOS time late in its second starts the count that far in.
      {{23, 59, 59, 96}, 2, "11:59:59PM", " 0:00:00AM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    StartAt(c.t);
    // One tick early the old time must still stand, which pins the change to the exact tick: 17
    // ticks keep 11:59:59PM and the 18th brings midnight.
    Ticks(c.ticks - 1);
    EXPECT_EQ(Cells(16, 42, 10), c.before);
    Ticks(1);
    EXPECT_EQ(Cells(16, 42, 10), c.after);
    ClockOff();
    // Zeroed counters keep the seconds of earlier cases from adding up towards a skipped tick.
    ResetClockCounters();
  }
}

TEST_F(ClockTest, CountsEighteenTicksASecondAndSkipsTheExtraOnes) {
  StartAt({0, 0, 0, 0});
  Ticks(18 * 5);
  EXPECT_EQ(Cells(16, 42, 10), " 0:00:05AM");
  Ticks(18);  // one of these is the skipped tick after five seconds
  EXPECT_EQ(Cells(16, 42, 10), " 0:00:05AM");
  Ticks(1);
  EXPECT_EQ(Cells(16, 42, 10), " 0:00:06AM");
  // The 90 and 19 ticks already given are taken off, so this brings the total to 14016, one tick
  // short of second 770.
  Ticks(14016 - 18 * 5 - 19);
  EXPECT_EQ(Cells(16, 42, 10), " 0:12:49AM");
  Ticks(1);
  EXPECT_EQ(Cells(16, 42, 10), " 0:12:50AM");
  // The two ticks passed over at 770 seconds end the cycle: 14019 in all.
  EXPECT_EQ(GetClockCounters().five_seconds, 5);
  // One tick is passed over after every 5 seconds and another after every 154. Both periods end
  // together at 770 seconds, hence two ticks there, and 770 * 18 + 154 + 5 = 14019, about 18.2
  // ticks a second.
  EXPECT_EQ(GetClockCounters().long_seconds, 154);
  Ticks(2);
  EXPECT_EQ(Cells(16, 42, 10), " 0:12:50AM");
  ClockCounters c = GetClockCounters();
  EXPECT_EQ(c.tick, 0);
  EXPECT_EQ(c.five_seconds, 0);
  EXPECT_EQ(c.long_seconds, 0);
  // Only the tick counts start again at the end of the cycle; the time of day runs on.
  EXPECT_EQ(c.minute, 12);
  EXPECT_EQ(c.second, 50);
}

TEST_F(ClockTest, KeepsTheColoursItCoversAndBlanksWhenTakenOff) {
  const auto before = Snapshot();
  StartAt({9, 5, 7, 0});
  for (int c = 42; c < 52; ++c) EXPECT_EQ(Screen().Attr(16, c), static_cast<uint8_t>(c + 16));
  // A snapshot holds two bytes per cell, the character first, row by row from 0, so this is row
  // 16, column 41, just left of the clock.
  EXPECT_EQ(Screen().Char(16, 41), before[(15 * 80 + 40) * 2]);
  EXPECT_EQ(Screen().Char(16, 52), before[(15 * 80 + 51) * 2]);
  ClockOff();
  EXPECT_FALSE(ClockRunning());
  EXPECT_FALSE(host::TicksRunning());
  // The characters the clock covered are not brought back; blanks take their place.
  EXPECT_EQ(Cells(16, 42, 10), std::string(10, ' '));
  for (int c = 42; c < 52; ++c) EXPECT_EQ(Screen().Attr(16, c), static_cast<uint8_t>(c + 16));
  // Off while off, and ticks while off, change nothing.
  const auto off = Snapshot();
  ClockOff();
  Ticks(100);
  EXPECT_EQ(Snapshot(), off);
}

TEST_F(ClockTest, SecondClockOnNeitherMovesNorStartsASecondClock) {
  StartAt({9, 5, 7, 0});
  const auto on = Snapshot();
  ClockOn(10, 5);
  EXPECT_EQ(Snapshot(), on);
  EXPECT_TRUE(ClockRunning());
}

TEST_F(ClockTest, PlacesOffTheScreenAreRefusedWithAMessage) {
  struct Case {
    int col, row;
    bool accepted;
  };
  // The ten characters may run on into the next row but not past the last cell. From column 71 of
  // row 25 they end at offset 1999, the last of 2000; from column 72 they would need offset 2000.
  // From column 75 of row 1, four characters fall on row 2.
  const Case cases[] = {{71, 25, true}, {72, 25, false}, {80, 25, false}, {75, 1, true},
                        {0, 5, false},  {5, 0, false},   {1, 1, true},    {1, 26, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    // Each refused case expects its message on row 3, so the console has to start over first.
    crt::Reset();
    const auto before = Snapshot();
    int bells = device.bells;
    int64_t t0 = host.time.now_ms;
    StartAt({9, 5, 7, 0}, c.col, c.row);
    EXPECT_EQ(ClockRunning(), c.accepted);
    if (c.accepted) {
      int offset = ((c.row - 1) * 80 + c.col - 1);
      std::string shown;
      // Reading by offset instead of by row follows the text across a row end.
      for (int i = offset; i < offset + 10; ++i) shown += static_cast<char>(Screen().Data()[i * 2]);
      EXPECT_EQ(shown, " 9:05:07AM");
      EXPECT_EQ(device.bells, bells);
    } else {
      const std::string line = "  You have entered invalid CLOCK location information ";
      EXPECT_EQ(Cells(3, 1, static_cast<int>(line.size())), line);
      EXPECT_EQ(device.bells, bells + 1);
      EXPECT_EQ(host.time.now_ms - t0, 5000);
      // Nothing but the console lines (rows 1 to 4) was written.
      const auto after = Snapshot();
      EXPECT_TRUE(std::equal(before.begin() + 4 * 160, before.end(), after.begin() + 4 * 160));
    }
    ClockOff();
  }
  // A clock that is on stays put, but a bad place still gets its message.
  StartAt({9, 5, 7, 0});
  int bells = device.bells;
  // The place is checked even while a clock is on, so the bell rings although nothing would have
  // moved.
  ClockOn(80, 25);
  EXPECT_EQ(device.bells, bells + 1);
  EXPECT_TRUE(ClockRunning());
}

TEST_F(ClockTest, RunsOnTheHostTickerAndWakesAboutOnceASecond) {
  StartAt({9, 5, 7, 0});
  EXPECT_TRUE(host::TicksRunning());
  int idles = device.idles;
  host::Delay(60000);
  EXPECT_EQ(Cells(16, 42, 10), " 9:06:07AM");
  // One wake a second makes 60, with two to spare; waking on every tick would take over a
  // thousand.
  EXPECT_LE(device.idles - idles, 62);
  // Within a second of the DOS clock after a long run.
  host::Delay(3600 * 1000);
  EXPECT_EQ(Cells(16, 42, 10), "10:06:07AM");
}

TEST_F(ClockTest, ExitProcedureTakesTheClockOff) {
  StartAt({9, 5, 7, 0});
  // The exit procedure blanks the cells and stops the ticker just as ClockOff does.
  RunExitProcs();
  EXPECT_FALSE(ClockRunning());
  EXPECT_FALSE(host::TicksRunning());
  EXPECT_EQ(Cells(16, 42, 10), std::string(10, ' '));
  // Taken off by hand, it leaves no exit procedure behind.
  StartAt({9, 5, 7, 0});
  ClockOff();
  const auto off = Snapshot();
  RunExitProcs();
  EXPECT_EQ(Snapshot(), off);
}

TEST_F(ClockTest, DateText) {
  struct Case {
    dos::Date d;
    const char* text;
  };
  // The fourth field is the weekday, with Sunday as 0, so 2 is Tuesday.
  const Case cases[] = {
      {{1995, 1, 1, 0}, "Sunday January 1, 1995"},
      {{1991, 3, 5, 2}, "Tuesday March 5, 1991"},
      {{2099, 12, 31, 4}, "Thursday December 31, 2099"},
      {{2024, 9, 14, 6}, "Saturday September 14, 2024"},
  };
  for (const Case& c : cases) {
    dos::FakeDosClock clock(c.d, dos::Time{});
    host.UseClock(&clock);
    EXPECT_EQ(DateText(), c.text);
    // The clock is local to the loop body, so the host must drop it before it goes out of scope.
    host.UseClock(nullptr);
  }
}

TEST_F(ClockTest, HideCursorBeepAndUpperCaseCopy) {
  HideCursor();
  EXPECT_FALSE(Screen().CursorVisible());
  int bells = device.bells;
  int64_t t0 = host.time.now_ms;
  Beep();
  EXPECT_EQ(device.bells, bells + 1);
  EXPECT_EQ(host.time.now_ms - t0, 50);
  // The backquote and the brace are the ASCII neighbours of a and z, so they catch a range that is
  // one too wide.
  EXPECT_EQ(UpperCaseCopy("abc xyz-ABC {`}"), "ABC XYZ-ABC {`}");
  EXPECT_EQ(UpperCaseCopy("\x84\x81z"), "\x84\x81Z");  // only a to z
  EXPECT_EQ(UpperCaseCopy(""), "");
}

}  // namespace
}  // namespace bwq::testing
