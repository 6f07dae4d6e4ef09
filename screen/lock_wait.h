// The line that tells the sysop a lock is being waited for, and lets Esc
// give the wait up: used by the data-file views and by both editors, for a
// record and for the end of a file that another node holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/locks.h"
#include "screen/screen_note.h"

namespace bwq {

// While the hook's lock is held by another, from its second try on (50 ms,
// so within 100 ms of the start) place shows "<what> is in use by another
// node - waiting N s, Esc gives up" (where that does not fit, "<what> in
// use: waiting N s, Esc gives up"), the seconds counting; Esc then gives the
// wait up. The cells under the line come back when the object goes.
class LockWaitLine {
 public:
  LockWaitLine(std::string what, ScreenSpan place) : what_(std::move(what)), note_(place) {}
  LockWaitLine(const LockWaitLine&) = delete;
  LockWaitLine& operator=(const LockWaitLine&) = delete;

  // For RangeLock::Acquire; good while the object lives.
  dos::LockWaitHook Hook() {
    return [this](int64_t waited_ms) { return Waiting(waited_ms); };
  }
  bool GaveUp() const { return gave_up_; }

  static std::string Text(std::string_view what, int64_t seconds);

 private:
  bool Waiting(int64_t waited_ms);
  void Show(int64_t seconds);

  std::string what_;
  ScreenNote note_;
  int64_t shown_seconds_ = -1;
  bool gave_up_ = false;
};

}  // namespace bwq
