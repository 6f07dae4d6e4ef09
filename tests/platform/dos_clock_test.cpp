/*
 * Checks the calendar rules and the clock behind dates and times: which dates count as valid,
 * which weekday they fall on, and how a settable fake clock behaves. The fake starts from a given
 * date and time, refuses impossible settings, and moves forward with the host's virtual
 * milliseconds. The last test installs it as the current clock and takes it out again.
 */
#include "platform/dos/dos_clock.h"

#include <gtest/gtest.h>

#include "platform/host.h"
#include "tests/support/fake_dos_clock.h"
#include "tests/support/headless_host.h"

namespace bwq::dos {
namespace {

// Reads the clock once, so the four fields belong to one moment; a failure is reported here, not
// at the caller's line.
void ExpectDate(DosClock& clock, int year, int month, int day, int day_of_week) {
  Date d = clock.GetDate();
  EXPECT_EQ(d.year, year);
  EXPECT_EQ(d.month, month);
  EXPECT_EQ(d.day, day);
  EXPECT_EQ(d.day_of_week, day_of_week);
}

void ExpectTime(DosClock& clock, int hour, int minute, int second, int hundredths) {
  Time t = clock.GetTime();
  EXPECT_EQ(t.hour, hour);
  EXPECT_EQ(t.minute, minute);
  EXPECT_EQ(t.second, second);
  EXPECT_EQ(t.hundredths, hundredths);
}

TEST(DosDateTest, RealDatesInTheDosRange) {
  struct Case {
    int year, month, day;
    bool valid;
  };
  // Both ends of the range, 1980 to 2099, are tried from each side, so 2100-02-28 fails for its
  // year alone.
  const Case cases[] = {
      {1991, 2, 30, false}, {1991, 2, 28, true},  {1992, 2, 29, true},  {1991, 2, 29, false},
      {2000, 2, 29, true},  {2100, 2, 28, false}, {1980, 1, 1, true},   {1979, 12, 31, false},
      {2099, 12, 31, true}, {1991, 4, 31, false}, {1991, 13, 1, false}, {1991, 0, 1, false},
      {1991, 1, 0, false},  {1991, 12, 31, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDate(c.year, c.month, c.day), c.valid)
        << c.year << "-" << c.month << "-" << c.day;
  }
  EXPECT_EQ(DayOfWeek(1991, 3, 5), 2);  // Tuesday
  EXPECT_EQ(DayOfWeek(1995, 1, 1), 0);  // Sunday
  EXPECT_EQ(DayOfWeek(1980, 1, 1), 2);
  EXPECT_EQ(DayOfWeek(2099, 12, 31), 4);
}

TEST(FakeDosClockTest, RefusedDatesLeaveTheDate) {
  HeadlessHost host;
  FakeDosClock clock({1991, 3, 5, 2}, {9, 5, 0, 0});
  ExpectDate(clock, 1991, 3, 5, 2);
  clock.SetDate(1991, 2, 30);
  clock.SetDate(1979, 12, 31);
  clock.SetDate(2100, 1, 1);
  // Refused calls are counted too, which shows that they reached the clock.
  EXPECT_EQ(clock.set_date_calls, 3);
  ExpectDate(clock, 1991, 3, 5, 2);
  ExpectTime(clock, 9, 5, 0, 0);
  clock.SetDate(1995, 1, 1);
  ExpectDate(clock, 1995, 1, 1, 0);
  ExpectTime(clock, 9, 5, 0, 0);  // the time of day stays
}

TEST(FakeDosClockTest, RefusedTimesLeaveTheTime) {
  HeadlessHost host;
  FakeDosClock clock({1991, 3, 5, 2}, {9, 5, 0, 0});
  clock.SetTime(24, 0, 0, 0);
  clock.SetTime(23, 60, 0, 0);
  clock.SetTime(23, 59, 60, 0);
  clock.SetTime(23, 59, 59, 100);
  EXPECT_EQ(clock.set_time_calls, 4);
  ExpectTime(clock, 9, 5, 0, 0);
  clock.SetTime(23, 59, 59, 99);
  ExpectTime(clock, 23, 59, 59, 99);
  ExpectDate(clock, 1991, 3, 5, 2);
}

TEST(FakeDosClockTest, RunsOnWithTheHostTime) {
  HeadlessHost host;
  FakeDosClock clock({1991, 2, 28, 4}, {23, 59, 59, 98});
  host.time.now_ms += 100;
  // 98 hundredths plus 10 carry through midnight to 8 hundredths, and 1991 has no February 29.
  ExpectDate(clock, 1991, 3, 1, 5);
  ExpectTime(clock, 0, 0, 0, 8);
  // 366 days take in February 29, 1992; 366 is 52 weeks and 2 days, so Friday (5) becomes Sunday
  // (0).
  host.time.now_ms += 366 * 86400000LL;
  ExpectDate(clock, 1992, 3, 1, 0);
}

TEST(DosClockTest, InstalledClockIsTheOneInUse) {
  HeadlessHost host;
  FakeDosClock fake({1991, 3, 5, 2}, {9, 5, 0, 0});
  host.UseClock(&fake);
  EXPECT_EQ(&Clock(), &fake);
  Clock().SetDate(1992, 2, 29);
  EXPECT_EQ(fake.GetDate().year, 1992);
  // Null brings the host clock back, before the fake is destroyed.
  host.UseClock(nullptr);
  EXPECT_EQ(&Clock(), &HostClock());
  // Reading the host clock only.
  Date today = HostClock().GetDate();
  EXPECT_EQ(today.day_of_week, DayOfWeek(today.year, today.month, today.day));
}

}  // namespace
}  // namespace bwq::dos
