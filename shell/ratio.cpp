/*
 * Draws the opening screen of the ratio entry and measures its waits against the DOS clock.
 * TimedOut compares two SecondsOfDay values and leaves the difference in RatioElapsed.
 */
#include "shell/ratio.h"

#include "platform/console.h"
#include "platform/dos/dos_clock.h"
#include "screen/kit.h"

namespace bwq::shell {

double RatioElapsed = 0;

void RatioBanner() {
  crt::ClrScr();
  FillBlock(1, 1, 25, 80, 178, 7);

  OpenWindow(4, 6, 6, 70, MakeAttr(11, 1), MakeAttr(14, 4), 2, 8, 2, 0);
  FrameTitle(2, MakeAttr(11, 1), "[ Marowind Software Presents ]");
  WriteCentred(1, " <<<<<< Check Upload/Download Ratios >>>>>> ");
  WriteCentred(2, " >>>>>> Version 3.60.. Now File Locking!! <<<<<< ");
  WriteCentred(3, " ------ Keeps Every Caller's Ratio Fair ------ ");
  WriteCentred(4, " >>>>>> From Marowind Software For Brinwold 3.0,3.1 <<<<<< ");
  crt::Delay(300);

  OpenWindow(13, 41, 4, 37, MakeAttr(11, 4), MakeAttr(11, 1), 1, 8, 2, 0);
  WriteCentred(1, "File locking for shared use");
  WriteCentred(2, "by several nodes at once");

  OpenWindow(15, 5, 6, 35, MakeAttr(14, 0), MakeAttr(14, 1), 3, 8, 2, 1);
  FrameTitle(2, MakeAttr(14, 1), "[ Watch Window ]");
}

double SecondsOfDay() {
  dos::Time t = dos::Clock().GetTime();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
}

bool TimedOut(double start, uint16_t limit) {
  double now = SecondsOfDay();
  // Moves start back one day: from 86390 to now = 5, start becomes -10 and 15 seconds have
  // elapsed.
  if (now < start) start -= 86400;  // midnight has passed
  RatioElapsed = now - start;
  // The fraction is dropped before comparing, so 9.99 seconds do not reach a limit of 10; a limit
  // of 0 is reached at once.
  return static_cast<long>(RatioElapsed) >= limit;
}

}  // namespace bwq::shell
