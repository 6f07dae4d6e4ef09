// The stamps of start-up that bench/shell_start_steps leaves for
// floor_bench: for each step of the shell's start-up, when it ended (the
// monotonic clock) and the page faults of the process until then. They lie
// in a memory file that floor_bench hands to the child as descriptor
// kStartStampsFd and reads once the first screen is out.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace bench {

inline constexpr int kStartStampsFd = 3;

struct StartStamp {
  char step[56];
  int64_t ns;
  int64_t faults;
};

struct StartStamps {
  int count;
  StartStamp stamps[30];
};

// Notes that step has ended, unless the stamps are full.
inline void Stamp(StartStamps& stamps, const char* step) {
  if (stamps.count >= static_cast<int>(std::size(stamps.stamps))) return;
  StartStamp& s = stamps.stamps[stamps.count];
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::strncpy(s.step, step, sizeof s.step - 1);
  s.ns = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  s.faults = usage.ru_minflt + usage.ru_majflt;
  ++stamps.count;
}

}  // namespace bench
