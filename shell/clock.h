// The on-screen clock of the main screen and the small time helpers.
#pragma once

#include <string>
#include <string_view>

namespace bwq::shell {

// Puts the clock at (column, row) and starts it; refused with a message and
// a beep when its ten cells would not fit on the screen.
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

}  // namespace bwq::shell
