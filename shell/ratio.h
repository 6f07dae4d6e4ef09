// Resident routines that serve the "Tarvex Ratios" entry: its opening
// screen and the timing of its waits.
#pragma once

#include <cstdint>

namespace bwq::shell {

// Fills the screen with a dark shade and opens three windows over it (the
// banner, the credits and, on top, the exploding watch window); returns with
// all three open. The caller closes them.
void RatioBanner();

// The DOS time in seconds since midnight, hundredths included.
double SecondsOfDay();

// The elapsed time that TimedOut worked out last, in seconds.
extern double RatioElapsed;

// True when at least limit whole seconds have passed since start (a
// SecondsOfDay value); a start later than now is taken as before midnight.
bool TimedOut(double start, uint16_t limit);

}  // namespace bwq::shell
