/*
 * Keeps a settable date and time as a pair: a moment in ms since 1980 and the host time reading at
 * which it held. Both getters add the host time elapsed since that reading, and a successful set
 * replaces the pair, so the clock runs on from the new value.
 */
#include "tests/support/fake_dos_clock.h"

#include <stdexcept>

#include "platform/host.h"

namespace bwq::dos {
namespace {

constexpr int64_t kDayMs = 86400000;

// Rounds down where plain division truncates towards zero: a moment of -1 ms falls on day -1 with
// 86399999 ms of that day gone, not at a negative time on day 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The host time source, or a clock that stands still when none is installed.
int64_t HostNowMs() {
  try {
    return host::Time().NowMs();
  } catch (const std::logic_error&) {
    return 0;
  }
}

}  // namespace

FakeDosClock::FakeDosClock(Date date, Time time) {
  base_epoch_ms_ = DaysSince1980(date.year, date.month, date.day) * kDayMs +
                   ((time.hour * 60 + time.minute) * 60 + time.second) * int64_t{1000} +
                   time.hundredths * 10;
  base_host_ms_ = HostNowMs();
}

Date FakeDosClock::GetDate() {
  int64_t moment = base_epoch_ms_ + (HostNowMs() - base_host_ms_);
  return DateOfDay(FloorDiv(moment, kDayMs));
}

Time FakeDosClock::GetTime() {
  int64_t moment = base_epoch_ms_ + (HostNowMs() - base_host_ms_);
  int64_t of_day = moment - FloorDiv(moment, kDayMs) * kDayMs;
  return Time{static_cast<uint16_t>(of_day / 3600000), static_cast<uint16_t>(of_day / 60000 % 60),
              static_cast<uint16_t>(of_day / 1000 % 60), static_cast<uint16_t>(of_day % 1000 / 10)};
}

void FakeDosClock::SetDate(uint16_t year, uint16_t month, uint16_t day) {
  ++set_date_calls;
  refused_ = false;
  if (!IsValidDate(year, month, day)) return;
  // Checked after validity, so HostRefusal stays empty for a bad value.
  if (!refusal.empty()) {
    refused_ = true;
    return;
  }
  int64_t now = HostNowMs();
  int64_t moment = base_epoch_ms_ + (now - base_host_ms_);
  int64_t of_day = moment - FloorDiv(moment, kDayMs) * kDayMs;
  // The time of day carries over. Both bases must move together, or the elapsed time already in
  // of_day would count twice.
  base_epoch_ms_ = DaysSince1980(year, month, day) * kDayMs + of_day;
  base_host_ms_ = now;
}

void FakeDosClock::SetTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths) {
  ++set_time_calls;
  refused_ = false;
  if (!IsValidTime(hour, minute, second, hundredths)) return;
  if (!refusal.empty()) {
    refused_ = true;
    return;
  }
  int64_t now = HostNowMs();
  int64_t moment = base_epoch_ms_ + (now - base_host_ms_);
  base_epoch_ms_ = FloorDiv(moment, kDayMs) * kDayMs +
                   ((hour * 60 + minute) * 60 + second) * int64_t{1000} + hundredths * 10;
  base_host_ms_ = now;
}

}  // namespace bwq::dos
