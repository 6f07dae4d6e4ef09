/*
 * Keeps a long loop answerable to Esc: a call within kLookMs of the last look costs only a clock
 * reading, and once cancelled_ is set each later call returns false at once.
 */
#include "shell/views/long_pass.h"

#include <utility>

#include "platform/host.h"

namespace bwq::shell::views {

LongPass::LongPass(std::function<void(long, long)> show)
    : show_(std::move(show)), start_ms_(host::Time().NowMs()), last_look_ms_(start_ms_) {}

bool LongPass::Going(long done, long total) {
  if (cancelled_) return false;
  const int64_t now = host::Time().NowMs();
  if (now - last_look_ms_ < kLookMs) return true;
  last_look_ms_ = now;
  if (show_ && now - start_ms_ >= kShowAfterMs) {
    show_(done, total);
    host::Flush();
  }
  if (host::EscPressed()) cancelled_ = true;
  return !cancelled_;
}

}  // namespace bwq::shell::views
