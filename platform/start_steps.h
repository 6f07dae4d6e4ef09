// Marks on the way from a program's main to its first screen, for the
// benchmark that tables what each step of start-up costs (bench/): a
// program sets no recorder, and a mark then only tests a pointer.
#pragma once

namespace bwq {

using StartStepRecorder = void (*)(const char* step);
inline StartStepRecorder g_start_step_recorder = nullptr;

// The step of start-up that has just ended.
inline void StartStepDone(const char* step) {
  if (g_start_step_recorder) g_start_step_recorder(step);
}

}  // namespace bwq
