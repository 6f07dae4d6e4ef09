// A DOS clock for the tests, which never touch the host's clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_clock.h"

namespace bwq::dos {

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
