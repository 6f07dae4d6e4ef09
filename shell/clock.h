// The on-screen clock of the main screen and the small time helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bwq::shell {

// The clock's place on the main screen, in the "Menu Time:" line: every menu
// that goes back to the main screen puts it on here again.
struct ClockPlace {
  int column = 0, row = 0;
};
inline constexpr ClockPlace kClockPlace = {.column = 42, .row = 16};

// Puts the clock at (column, row) and starts it; refused with a message and
// a beep when its ten cells would not fit on the screen (or the place lies
// before its top left corner). Does nothing more while the clock is on.
void ClockOn(int column, int row);
// Stops the clock and blanks its ten cells (colours kept).
void ClockOff();
bool ClockRunning();
// One timer tick (driven by the host's ticker while the clock is on).
void ClockTick();
// "Tuesday March 5, 1991".
std::string DateText();
void HideCursor();
// 500 Hz for 50 ms.
void Beep();
std::string UpperCaseCopy(std::string_view s);

// The clock's counters, for inspection.
struct ClockCounters {
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t tick = 0;          // within the second, 0-17
  uint16_t five_seconds = 0;  // counted seconds since the last skipped tick
  uint16_t long_seconds = 0;  // the same for the 154-second skip
};
ClockCounters GetClockCounters();
// Puts every counter back to 0, the 154-second count too (which otherwise
// keeps its value from one showing to the next). Only while the clock is off.
void ResetClockCounters();

}  // namespace bwq::shell
