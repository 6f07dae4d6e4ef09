// Keys: one key press as one value from the terminal's decoder to the
// routine that acts on it, and the codes of the keys.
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

// Key::Code of an extended key: kExtended + its scan code, above every
// character.
constexpr int kExtended = 0x100;

}  // namespace bwq::key

namespace bwq {

// One key press: a character of code page 437, or an extended key (a
// function, cursor or editing key) with its scan code. DOS programs read an
// extended key as two bytes, 0 and then the scan code (crt::ReadKey gives
// them so); everywhere else it stays one key.
class Key {
 public:
  constexpr Key() = default;
  static constexpr Key Character(uint8_t ch) { return Key(ch); }
  static constexpr Key Extended(uint8_t scan) { return Key(key::kExtended + scan); }

  constexpr bool IsExtended() const { return code_ >= key::kExtended; }
  // The byte DOS reads first: the character, 0 for an extended key.
  constexpr uint8_t Char() const { return IsExtended() ? 0 : static_cast<uint8_t>(code_); }
  // The scan code of an extended key; 0 for a character.
  constexpr uint8_t Scan() const {
    return IsExtended() ? static_cast<uint8_t>(code_ - key::kExtended) : 0;
  }
  // The key as one number, for a switch over keys: the character, or
  // key::kExtended + the scan code.
  constexpr int Code() const { return code_; }
  constexpr bool operator==(const Key&) const = default;

 private:
  explicit constexpr Key(int code) : code_(code) {}
  int code_ = 0;
};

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
