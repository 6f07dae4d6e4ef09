// A pass over a whole data file that the sysop can stop with Esc, and that
// shows how far it got once it has taken a while.
//
// The loop over the records (one at a time, or runs of them) calls Going
// between them: every kLookMs of the pass it looks for Esc (dropping the
// other keys typed meanwhile, as only Esc stops a long pass; a pass shorter
// than that leaves the keys alone), and once the pass has run kShowAfterMs
// it calls show with the records done and their total at each look.
#pragma once

#include <cstdint>
#include <functional>

namespace bwq::shell::views {

class LongPass {
 public:
  static constexpr int64_t kLookMs = 50;
  static constexpr int64_t kShowAfterMs = 1000;

  explicit LongPass(std::function<void(long done, long total)> show = {});
  // False once Esc has been typed: the loop stops then.
  bool Going(long done, long total);
  bool Cancelled() const { return cancelled_; }

 private:
  std::function<void(long, long)> show_;
  int64_t start_ms_;
  int64_t last_look_ms_;
  bool cancelled_ = false;
};

}  // namespace bwq::shell::views
