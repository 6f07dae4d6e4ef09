/*
 * Lays out the screens that cover the menus by stacking windows, and leaves them open for the
 * caller to close.
 */
#include "shell/screen_shapes.h"

#include "platform/console.h"
#include "shell/clock.h"
#include "shell/shell_state.h"

namespace bwq::shell {

void OpenTwoWindows(const TwoWindowScreen& s, std::string_view directory) {
  const Backdrop& b = s.backdrop;
  OpenWindow(1, 1, 25, 80, b.text, b.frame, b.style, 0, 0, 0);
  FrameTitle(2, b.banner_attr, b.banner);
  FillBlock(2, 2, 23, 78, b.fill, 7);
  crt::Delay(200);
  const WindowShape& w = s.window;
  OpenWindow(w.row, w.col, w.height, w.width, w.text, w.frame, w.style, 8, 2, 1);
  if (!s.title.empty()) FrameTitle(2, s.title_attr, s.title);
  if (!s.hint.empty()) FrameTitle(4, s.title_attr, s.hint);
  if (!directory.empty()) ChangeDirOrDie(directory);
  ClockOff();
  // Clears just the upper window, which is the current one, so the backdrop's fill stays visible
  // around it.
  crt::ClrScr();
}

void OpenFullScreenWindow() {
  OpenWindow(1, 1, 25, 80, MakeAttr(14, 0), MakeAttr(14, 1), 2, 0, 0, 0);
}

}  // namespace bwq::shell
