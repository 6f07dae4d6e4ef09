// Key codes as DOS programs read them: a character, or 0 followed by a scan code.
#pragma once

#include <cstdint>

namespace bwq::key {

constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kBackspace = 8;
constexpr int kTab = 9;

// Scan codes that follow a 0.
constexpr uint8_t kF1 = 59;
constexpr uint8_t kF2 = 60;
constexpr uint8_t kF3 = 61;
constexpr uint8_t kF4 = 62;
constexpr uint8_t kF5 = 63;
constexpr uint8_t kF6 = 64;
constexpr uint8_t kF7 = 65;
constexpr uint8_t kF8 = 66;
constexpr uint8_t kF9 = 67;
constexpr uint8_t kF10 = 68;
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPgUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPgDn = 81;
constexpr uint8_t kIns = 82;
constexpr uint8_t kDel = 83;

}  // namespace bwq::key

namespace bwq {

// What the mouse reported: a press of a button or one step of the wheel, at
// a 1-based row and column of the terminal (which shows the screen at its
// top left). Releases and motion are not reported.
struct MouseEvent {
  enum class Kind : uint8_t { kPress, kWheelUp, kWheelDown };
  static constexpr int kLeft = 0, kMiddle = 1, kRight = 2;

  Kind kind = Kind::kPress;
  int button = kLeft;  // of a press
  int row = 1;
  int col = 1;
  bool operator==(const MouseEvent&) const = default;
};

}  // namespace bwq
