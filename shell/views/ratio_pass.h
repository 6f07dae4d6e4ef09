// The upload/download ratio pass over the users file: every record read
// under its lock, a record that another node holds waited for at most a
// limit, and the users whose downloads exceed the ratio against their
// uploads collected.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/views/long_pass.h"
#include "shell/views/record_store.h"

namespace bwq::shell::views {

// Uploads to downloads: 1:5 lets a user take five files for each one given.
struct Ratio {
  long uploads = 1;
  long downloads = 1;
};
// "1:5", or "5" for 1:5; both whole numbers from 1 on.
std::optional<Ratio> ParseRatio(std::string_view typed);

struct RatioUser {
  long index = 0;
  std::string name;
  double uploads = 0;
  double downloads = 0;
};

struct RatioResult {
  std::vector<RatioUser> over;
  std::vector<long> skipped;  // held by another node past the limit
  long checked = 0;           // users checked: records neither deleted nor skipped
  int error = 0;              // a DOS error that ended the pass early
  bool cancelled = false;     // stopped by Esc
  long looked_at = 0;         // records gone through, to the end or to Esc
};

// How long a locked record is waited for, in seconds.
constexpr uint16_t kRatioLockLimit = 5;

// Deleted records are passed over. The pass looks for Esc and shows how far
// it got through pass, when given, before each record and while it waits
// for one. Needs a layout that names uploads and downloads.
RatioResult RunRatioPass(const RecordStore& store, Ratio ratio, uint16_t limit,
                         LongPass* pass = nullptr);

}  // namespace bwq::shell::views
