/*
 * Reads and sets the host's clock in local time and does the calendar arithmetic for DOS dates.
 * Dates are converted through a count of days since 1970, which the 1980-based functions shift by
 * a constant. Clock picks the installed clock at each call or falls back to the single PosixClock,
 * whose refusal text describes the latest set, so it must be read before the next one.
 */
#include "platform/dos/dos_clock.h"

#include <time.h>

#include <cerrno>
#include <cstring>

#include "platform/host.h"

namespace bwq::dos {
namespace {

// Days since 1970-01-01 of a date of the Gregorian calendar.
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day at the end of the year; January and
  // February belong to the year before.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and the day within it 135080,
  // and 584388 + 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, through the same eras and March-based years.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Takes the leap days out of the count before dividing, so that every year seems to have 365
  // days.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they need one added to get the calendar
  // year.
  y = yoe + era * 400 + (m <= 2);
}

constexpr int64_t kEpochDays = DaysFromCivil(1980, 1, 1);

class PosixClock : public DosClock {
 public:
  Date GetDate() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    Date date;
    Time time;
    LocalMoment(now.tv_sec, date, time);
    return date;
  }

  Time GetTime() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    Date date;
    Time time;
    LocalMoment(now.tv_sec, date, time);
    // Nanoseconds to hundredths: 250000000 gives 25.
    time.hundredths = static_cast<uint16_t>(now.tv_nsec / 10000000);
    return time;
  }

  std::string HostRefusal() const override { return refusal_; }

  void SetDate(uint16_t year, uint16_t month, uint16_t day) override {
    // Cleared before the check, so a value that is no real date leaves no old refusal behind.
    refusal_.clear();
    if (!IsValidDate(year, month, day)) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Only the date fields change; the time of day, with its nanoseconds, is carried over from the
    // present moment.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    Set(local, now.tv_nsec);
  }

  void SetTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths) override {
    refusal_.clear();
    if (!IsValidTime(hour, minute, second, hundredths)) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    Set(local, hundredths * 10000000L);
  }

 private:
  // Without the right to set the clock (EPERM) the clock stays as it was;
  // HostRefusal then says why, for the dialog to tell the sysop.
  void Set(tm local, long nanoseconds) {
    // Lets mktime work out whether summer time holds at the new moment; the flag taken from the
    // present could shift the result by an hour.
    local.tm_isdst = -1;
    time_t seconds = mktime(&local);
    if (seconds == static_cast<time_t>(-1)) return;
    timespec when{};
    when.tv_sec = seconds;
    when.tv_nsec = nanoseconds;
    if (clock_settime(CLOCK_REALTIME, &when) != 0) {
      refusal_ = errno == EPERM ? "setting it needs root or CAP_SYS_TIME" : std::strerror(errno);
    }
  }

  std::string refusal_;
};

}  // namespace

bool IsValidDate(int year, int month, int day) {
  // The month must be checked before it indexes the table of days below.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= days;
}

bool IsValidTime(int hour, int minute, int second, int hundredths) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         hundredths >= 0 && hundredths < 100;
}

int64_t DaysSince1980(int year, int month, int day) {
  return DaysFromCivil(year, month, day) - kEpochDays;
}

Date DateOfDay(int64_t days_since_1980) {
  int64_t y = 0, m = 0, d = 0;
  CivilFromDays(days_since_1980 + kEpochDays, y, m, d);
  return Date{static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d),
              static_cast<uint16_t>(
                  DayOfWeek(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)))};
}

int DayOfWeek(int year, int month, int day) {
  // 1970-01-01 was a Thursday (4).
  int64_t days = DaysFromCivil(year, month, day);
  // The remainder of a negative count is negative, so 7 is added: 1969-12-31 is day -1, and (-1 +
  // 7 + 4) % 7 gives 3, a Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

bool LocalMoment(int64_t seconds, Date& date, Time& time) {
  const time_t when = static_cast<time_t>(seconds);
  tm local{};
  if (!localtime_r(&when, &local)) return false;
  // The C library counts years from 1900 and months from 0. Both results are written only after
  // the conversion has succeeded.
  date = Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
              static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_wday)};
  time = Time{static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
              static_cast<uint16_t>(local.tm_sec), 0};
  return true;
}

DosClock& HostClock() {
  static PosixClock clock;
  return clock;
}

DosClock& Clock() {
  DosClock* installed = host::Parts().clock;
  return installed ? *installed : HostClock();
}

}  // namespace bwq::dos
