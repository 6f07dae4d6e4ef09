// The window kit's pauses: a wait for one key press, and a message that
// waits for one.
#pragma once

namespace bwq {

// Waits for one key press and takes it whole, both bytes of an extended key
// (0 and its scan code).
void WaitForKeyPress();

}  // namespace bwq
