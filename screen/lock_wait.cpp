#include "screen/lock_wait.h"

#include "platform/host.h"
#include "platform/screen_memory.h"

namespace bwq {
namespace {

// A lock let go at once is not worth a word; one held past the second try is.
constexpr int64_t kShowAfterMs = 50;

}  // namespace

std::string LockWaitLine::Text(std::string_view what, int64_t seconds) {
  return std::string(what) + " is in use by another node - waiting " + std::to_string(seconds) +
         " s, Esc gives up";
}

LockWaitLine::~LockWaitLine() {
  if (under_.empty()) return;
  ScreenMemory& s = Screen();
  for (int col = place_.left; col <= place_.right; ++col) {
    const uint16_t cell = under_[static_cast<std::size_t>(col - place_.left)];
    s.Put(place_.row, col, static_cast<uint8_t>(cell & 0xFF), static_cast<uint8_t>(cell >> 8));
  }
}

void LockWaitLine::Show(int64_t seconds) {
  ScreenMemory& s = Screen();
  if (under_.empty()) {
    for (int col = place_.left; col <= place_.right; ++col) {
      under_.push_back(
          static_cast<uint16_t>(s.Char(place_.row, col) | (s.Attr(place_.row, col) << 8)));
    }
  }
  std::string text = " " + Text(what_, seconds);
  // A narrow place gets the short form, rather than lose "Esc gives up".
  if (text.size() > static_cast<std::size_t>(place_.right - place_.left + 1)) {
    text = " " + what_ + " in use: waiting " + std::to_string(seconds) + " s, Esc gives up";
  }
  for (int col = place_.left; col <= place_.right; ++col) {
    const auto i = static_cast<std::size_t>(col - place_.left);
    s.Put(place_.row, col, i < text.size() ? static_cast<uint8_t>(text[i]) : ' ', place_.attr);
  }
  shown_seconds_ = seconds;
}

bool LockWaitLine::Waiting(int64_t waited_ms) {
  if (waited_ms < kShowAfterMs) return true;
  if (waited_ms / 1000 != shown_seconds_) Show(waited_ms / 1000);
  if (host::EscPressed()) gave_up_ = true;
  return !gave_up_;
}

}  // namespace bwq
