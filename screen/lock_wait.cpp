#include "screen/lock_wait.h"

#include "platform/host.h"

namespace bwq {
namespace {

// A lock let go at once is not worth a word; one held past the second try is.
constexpr int64_t kShowAfterMs = 50;

}  // namespace

std::string LockWaitLine::Text(std::string_view what, int64_t seconds) {
  return std::string(what) + " is in use by another node - waiting " + std::to_string(seconds) +
         " s, Esc gives up";
}

void LockWaitLine::Show(int64_t seconds) {
  // Appended, not " " + Text(...): GCC 12 warns falsely of overlap (-Wrestrict)
  // where a literal is put before a temporary string.
  std::string text = std::string(" ").append(Text(what_, seconds));
  // A narrow place gets the short form, rather than lose "Esc gives up".
  if (text.size() > static_cast<std::size_t>(note_.Width())) {
    text = " " + what_ + " in use: waiting " + std::to_string(seconds) + " s, Esc gives up";
  }
  note_.Show(text);
  shown_seconds_ = seconds;
}

bool LockWaitLine::Waiting(int64_t waited_ms) {
  if (waited_ms < kShowAfterMs) return true;
  if (waited_ms / 1000 != shown_seconds_) Show(waited_ms / 1000);
  if (host::EscPressed()) gave_up_ = true;
  return !gave_up_;
}

}  // namespace bwq
