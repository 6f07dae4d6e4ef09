/*
 * Runs a pull-down menu as a loop over one open window, which stays open under whatever carry_out
 * does. The window is closed once, when PullDownMenu leaves Current at 0.
 */
#include "shell/pull_down.h"

#include "platform/console.h"
#include "shell/clock.h"
#include "shell/shell_state.h"

namespace bwq::shell {

void RunPullDown(const PullDownFrame& frame, MenuDef& m,
                 const std::function<void(int item)>& carry_out) {
  if (frame.covers_clock) ClockOff();
  WriteDirect(23, 10, frame.prompt, frame.prompt_attr);
  const WindowShape& w = frame.window;
  OpenWindow(w.row, w.col, w.height, w.width, w.text, w.frame, w.style, 8, 2, 0);
  FrameTitle(2, MakeAttr(14, 1), frame.title);
  FrameTitle(4, MakeAttr(14, 4), frame.hint);
  if (frame.clear_inside) crt::ClrScr();
  MainLoopDone = false;
  while (!MainLoopDone) {
    PullDownMenu(m);
    if (m.Current == 0) {
      CloseWindow();
      if (frame.covers_clock || frame.clock_on_leaving) {
        ClockOn(kClockPlace.column, kClockPlace.row);
      }
      MainLoopDone = true;
    } else {
      // Must return with this menu's window on top again, since CloseWindow takes no argument to
      // name one.
      carry_out(m.Current);
    }
  }
  MainLoopDone = false;
}

}  // namespace bwq::shell
