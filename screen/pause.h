// The window kit's pauses: a wait for one key press, and a message that
// waits for one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/inside.h"

namespace bwq {

// Waits for one key press and takes it.
void WaitForKeyPress();

constexpr std::string_view kPressAnyKey = "<<< Press Any Key To Continue >>>";

// Where a message that waits stands on its canvas.
struct MessagePlace {
  int row = 0;    // of its first line; 0 centres the whole message in the rows
  int col = 0;    // of its lines; 0 centres each line
  int width = 1;  // longer lines are broken at blanks to this many columns
  // The press-a-key line goes on the last row when the message would reach
  // past it (a small window); otherwise it is cut off with the rest.
  bool press_line_in_view = false;
};

// Lines centred in the inside of the top window, in its text colours, the
// press-a-key line under them, one key press; the inside is cleared before
// and after.
void ShowMessageAndWait(const std::vector<std::string>& lines);

// The lines, wrapped, then a blank row and kPressAnyKey, written on the
// canvas in attr over what is there; then one key press. Clearing the
// canvas before and after is the caller's.
void ShowMessageAndWait(const Inside& canvas, uint8_t attr, const std::vector<std::string>& lines,
                        const MessagePlace& place);

}  // namespace bwq
