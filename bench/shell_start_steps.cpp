// bwquen35 with the steps of its start-up stamped: the shell's own main
// (shell/main.cpp is linked in), linked as the programs are, with a
// recorder of the marks it passes (platform/start_steps.h). Each mark
// notes the time and the page faults so far (getrusage, about half a
// microsecond a mark) in the stamps of bench/start_stamps.h, given as
// descriptor kStartStampsFd; without them it is the shell as it is.
// floor_bench --only start-up runs it and prints the table.
#include <sys/mman.h>

#include "bench/start_stamps.h"
#include "platform/start_steps.h"

namespace {

bench::StartStamps* g_stamps = nullptr;

void Record(const char* step) {
  bench::Stamp(*g_stamps, step);
}

// Before every other constructor of the program.
__attribute__((constructor(101))) void StartRecording() {
  void* shared = mmap(nullptr, sizeof(bench::StartStamps), PROT_READ | PROT_WRITE, MAP_SHARED,
                      bench::kStartStampsFd, 0);
  if (shared == MAP_FAILED) return;
  g_stamps = static_cast<bench::StartStamps*>(shared);
  bwq::g_start_step_recorder = Record;
  Record("exec, the C library's start");
}

}  // namespace
