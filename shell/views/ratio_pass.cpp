/*
 * Turns a typed ratio into two numbers and walks the users file once, collecting the users who
 * took more than the ratio allows. Each record is locked shared, copied and released, and only
 * then judged. Esc, an error and a lock that stays held each show in a field of their own in
 * RatioResult.
 */
#include "shell/views/ratio_pass.h"

#include "platform/console.h"
#include "platform/dos/dos_error.h"
#include "shell/ratio.h"

namespace bwq::shell::views {
namespace {

// How often a locked record is tried again.
constexpr int kRetryMs = 100;

}  // namespace

std::optional<Ratio> ParseRatio(std::string_view typed) {
  Ratio r;
  std::size_t colon = typed.find(':');
  // Without a colon the whole text is the downloads: "5" gives 1 and 5, "2:5" gives 2 and 5.
  auto up = colon == std::string_view::npos ? std::optional<long>(1)
                                            : crt::ParseNumber(typed.substr(0, colon));
  auto down = crt::ParseNumber(colon == std::string_view::npos ? typed : typed.substr(colon + 1));
  if (!up || !down || *up < 1 || *down < 1) return std::nullopt;
  r.uploads = *up;
  r.downloads = *down;
  return r;
}

RatioResult RunRatioPass(const RecordStore& store, Ratio ratio, uint16_t limit, LongPass* pass) {
  RatioResult result;
  const layout::Layout& layout = store.Layout();
  const fields::Field* up = layout.Get(layout.uploads);
  const fields::Field* down = layout.Get(layout.downloads);
  const fields::Field* deleted = layout.Get(layout.deleted);
  const fields::Field* key = layout.KeyField();
  if (!up || !down) return result;
  const long count = store.Count();
  auto going = [&](long i) {
    if (!pass || pass->Going(i, count)) return true;
    result.cancelled = true;
    result.looked_at = i;
    return false;
  };
  // Set ahead for a pass that reaches the end; the early returns in the loop put the index they
  // stopped at here instead.
  result.looked_at = count;
  for (long i = 0; i < count; ++i) {
    if (!going(i)) return result;
    dos::RangeLock lock;
    int err = store.Lock(i, dos::LockKind::kShared, 0, lock);
    // Only a violation is waited for; any other lock error falls through and ends the pass below.
    if (err == dos::kLockViolation) {
      const double start = SecondsOfDay();
      while (err == dos::kLockViolation && !TimedOut(start, limit)) {
        crt::Delay(kRetryMs);
        if (!going(i)) return result;
        err = store.Lock(i, dos::LockKind::kShared, 0, lock);
      }
      if (err == dos::kLockViolation) {
        result.skipped.push_back(i);
        continue;
      }
    }
    Record r;
    if (err == 0) err = store.Read(i, r);
    if (err != 0) {
      result.error = err;
      result.looked_at = i;
      return result;
    }
    lock.Release();
    // A record marked deleted is no user: neither checked nor listed.
    if (deleted && fields::IsSet(*deleted, r)) continue;
    ++result.checked;
    const double u = fields::Number(*up, r).value_or(0);
    const double d = fields::Number(*down, r).value_or(0);
    // Over the ratio: more than downloads/uploads files taken per file given.
    if (d * static_cast<double>(ratio.uploads) > u * static_cast<double>(ratio.downloads)) {
      // At 1:5 with 2 uploads, 11 downloads are listed (11 > 10) and 10 are not; multiplying
      // instead of dividing also serves a user with no uploads.
      result.over.push_back({i, key ? fields::Show(*key, r) : "", u, d});
    }
  }
  return result;
}

}  // namespace bwq::shell::views
