// The DOS date and time. Behind an interface so that no test can touch the
// host's clock: tests install a FakeDosClock.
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
// The clock the programs use: the host clock unless one was installed.
DosClock& Clock();
void InstallClock(DosClock* clock);  // nullptr: the host clock again

bool IsValidDate(int year, int month, int day);  // DOS range 1980..2099
int DayOfWeek(int year, int month, int day);

// A clock for tests: starts at the given moment and runs on with the host's
// time source (virtual time in unit tests).
class FakeDosClock : public DosClock {
 public:
  FakeDosClock(Date date, Time time);
  Date GetDate() override;
  Time GetTime() override;
  void SetDate(uint16_t year, uint16_t month, uint16_t day) override;
  void SetTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths) override;
  std::string HostRefusal() const override { return refused_ ? refusal : std::string(); }
  int set_date_calls = 0;
  int set_time_calls = 0;
  // Not empty: a good value is refused with this reason, as a host clock
  // without the right to be set refuses it.
  std::string refusal;

 private:
  int64_t base_epoch_ms_ = 0;  // the moment, as ms since 1980-01-01
  int64_t base_host_ms_ = 0;   // host::Time().NowMs() when it was set
  bool refused_ = false;
};

}  // namespace bwq::dos
