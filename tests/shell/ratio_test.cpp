// The resident routines of the ratio entry: its opening screen, the time of
// day and the time-out across midnight.
#include "shell/ratio.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/dos/dos_clock.h"
#include "platform/host.h"
#include "screen/kit.h"
#include "tests/support/fake_dos_clock.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq::shell {
namespace {

using bwq::testing::RowText;

class RatioTest : public ::testing::Test {
 protected:
  void SetUp() override { host.UseClock(&clock); }
  // clock is declared after host and so is destroyed first; the host must let go of the pointer
  // here.
  void TearDown() override { host.UseClock(nullptr); }
  void Advance(int ms) { host.time.now_ms += ms; }

  HeadlessHost host;
  dos::FakeDosClock clock{dos::Date{1991, 3, 5, 2}, dos::Time{23, 59, 58, 50}};
};

TEST_F(RatioTest, SecondsOfDayCountsHundredths) {
  // The clock starts at 23:59:58.50, which is 86398.5 seconds into the day; 1.5 s more wraps to 0.
  EXPECT_DOUBLE_EQ(SecondsOfDay(), 23 * 3600 + 59 * 60 + 58.5);
  Advance(1500);  // past midnight
  EXPECT_DOUBLE_EQ(SecondsOfDay(), 0.0);
  Advance(3723450);
  EXPECT_DOUBLE_EQ(SecondsOfDay(), 3600 + 2 * 60 + 3.45);
}

TEST_F(RatioTest, TimedOutCountsWholeSecondsAcrossMidnight) {
  struct Case {
    int after_ms;
    uint16_t limit;
    bool timed_out;
  };
  // Times count from start, not from the case before, and must not decrease, since the loop
  // advances only by the difference. A limit is reached at equality: 2990 ms is short of 3 s, 3000
  // ms is not.
  const Case cases[] = {
      {0, 0, true},    {0, 1, false},   {999, 1, false},   {1000, 1, true},    {2990, 3, false},
      {3000, 3, true}, {3010, 3, true}, {60000, 60, true}, {60000, 61, false},
  };
  // After 3000 ms the clock reads 1.5, so the plain difference is -86397; a day of 86400 s added
  // gives 3.
  double start = SecondsOfDay();  // 1.5 s before midnight
  int at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after_ms);
    Advance(c.after_ms - at);
    at = c.after_ms;
    EXPECT_EQ(TimedOut(start, c.limit), c.timed_out);
    // Read after TimedOut, which sets it. The clock has hundredths only, so 999 ms may read as
    // 0.99; the tolerance allows one hundredth and a little rounding.
    EXPECT_NEAR(RatioElapsed, c.after_ms / 1000.0, 0.011);
  }
}

TEST_F(RatioTest, BannerLeavesThreeWindowsWithTheWatchWindowOnTop) {
  crt::Reset();
  InitWindows();
  // A fill the banner does not use, so the shading found below must be the banner's own.
  Screen().Clear('x', 0x1F);
  int64_t start = host.time.now_ms;
  RatioBanner();
  EXPECT_EQ(host.time.now_ms - start, 300 + 35);  // the pause, then the watch window grows
  EXPECT_EQ(OpenWindowCount(), 3);
  WindowBox top = TopWindow();
  EXPECT_EQ(top.row, 15);
  EXPECT_EQ(top.col, 5);
  EXPECT_EQ(top.height, 6);
  EXPECT_EQ(top.width, 35);
  EXPECT_EQ(top.style, 3);
  EXPECT_EQ(top.text_attr, MakeAttr(14, 0));
  // Width 35 from column 5 ends at column 39.
  EXPECT_NE(RowText(15, 5, 39).find("[ Watch Window ]"), std::string::npos);

  // Rows 1 and 25 lie outside the windows; 178 is the dark shade block of code page 437.
  for (int col : {1, 40, 80}) {
    EXPECT_EQ(Screen().Char(1, col), 178);
    EXPECT_EQ(Screen().Attr(1, col), 7);
    EXPECT_EQ(Screen().Char(25, col), 178);
  }
  EXPECT_NE(RowText(4).find("[ Marowind Software Presents ]"), std::string::npos);
  EXPECT_NE(RowText(5).find(" <<<<<< Check Upload/Download Ratios >>>>>> "), std::string::npos);
  EXPECT_NE(RowText(6).find(" >>>>>> Version 3.60.. Now File Locking!! <<<<<< "),
            std::string::npos);
  EXPECT_NE(RowText(7, 7, 74).find_first_not_of(' '), std::string::npos);  // the credit line
  EXPECT_NE(RowText(8).find(" >>>>>> From Marowind Software For Brinwold 3.0,3.1 <<<<<< "),
            std::string::npos);
  EXPECT_EQ(Screen().Attr(5, 10), MakeAttr(11, 1));
  // The credit window, partly under the watch window: its two lines.
  EXPECT_EQ(Screen().Attr(14, 60), MakeAttr(11, 4));
  // Columns 42 to 76 lie right of the watch window, so row 15 can be read although that window
  // covers its left part.
  EXPECT_NE(RowText(14, 42, 76).find_first_not_of(' '), std::string::npos);
  EXPECT_NE(RowText(15, 42, 76).find_first_not_of(' '), std::string::npos);

  // Closed again, the windows give back the shaded screen under them.
  for (int i = 0; i < 3; ++i) CloseWindow();
  // ASSERT stops at the first wrong cell rather than reporting up to 2000 of them.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(Screen().Char(row, col), 178) << row << "," << col;
      ASSERT_EQ(Screen().Attr(row, col), 7) << row << "," << col;
    }
  }
}

}  // namespace
}  // namespace bwq::shell
