// The DOS date and time. Behind an interface so that no test can touch the
// host's clock: tests install a clock of their own (tests/support).
#pragma once

#include <cstdint>
#include <string>

namespace bwq::dos {

struct Date {
  uint16_t year = 1980;
  uint16_t month = 1;
  uint16_t day = 1;
  uint16_t day_of_week = 2;  // 0 Sunday .. 6 Saturday
};

struct Time {
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t hundredths = 0;
};

class DosClock {
 public:
  virtual ~DosClock() = default;
  virtual Date GetDate() = 0;
  virtual Time GetTime() = 0;
  // A value the host refuses, or that is not a real date or time
  // (1991-02-30, hour 24, hundredths 100), leaves the clock unchanged;
  // the caller is not told.
  virtual void SetDate(uint16_t year, uint16_t month, uint16_t day) = 0;
  virtual void SetTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths) = 0;
  // After a set of a good value: why the host kept its own clock ("setting
  // it needs root or CAP_SYS_TIME"), or "" when it took the value (or the
  // value was refused as DOS refuses one).
  virtual std::string HostRefusal() const { return {}; }
};

// The local date and time of a moment of the host's file system (seconds
// since 1970); false, with both left as they are, when the host cannot
// tell it.
bool LocalMoment(int64_t seconds, Date& date, Time& time);

// The host clock (setting it needs the right to do so; refused silently).
DosClock& HostClock();
// The clock the programs use: the host clock unless another is installed
// (HostParts::clock, host.h).
DosClock& Clock();

bool IsValidDate(int year, int month, int day);  // DOS range 1980..2099
int DayOfWeek(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int hundredths);
// Days from 1980-01-01 to a date of the Gregorian calendar, and the date
// (with its day of the week) of such a day.
int64_t DaysSince1980(int year, int month, int day);
Date DateOfDay(int64_t days_since_1980);

}  // namespace bwq::dos
