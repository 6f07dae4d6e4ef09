// Placeholder until the clock lands.
#include "shell/clock.h"

namespace bwq::shell {

void ClockOn(int, int) {}
void ClockOff() {}
bool ClockRunning() { return false; }
void ClockTick() {}
std::string DateText() { return {}; }
void HideCursor() {}
void Beep() {}
std::string UpperCaseCopy(std::string_view s) { return std::string(s); }

}  // namespace bwq::shell
