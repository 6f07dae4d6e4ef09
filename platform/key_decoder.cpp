/*
 * Runs a state machine over the terminal's bytes: Add hands a byte to the current state, Ground
 * starts a key or a sequence, and the Finish methods turn a complete sequence into a key or a
 * mouse event. Both kinds queue in keys_, where an empty entry stands for the front of mice_, so
 * the two queues have to grow and shrink together. A caller waits for MsUntilTimeout at most and
 * reports the time through Timeout, which settles what the bytes alone leave open, such as a lone
 * ESC.
 */
#include "platform/key_decoder.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace bwq {

namespace {

// Parameter bytes past this many are dropped, but the sequence is still followed to its final
// byte, so a long one cannot grow params_.
constexpr std::size_t kMaxParams = 32;

// The first number of a sequence's parameters ("15;2" gives 15), or -1.
int FirstParam(const std::string& params) {
  int value = -1;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    // Checked after each digit, so value cannot overflow however many digits come. It stops at the
    // first non-digit, so "5;2" gives 5 and the modifier is ignored.
    if (value > 9999) return -1;
  }
  return value;
}

// The three numbers of an SGR mouse report's parameters ("<0;12;5"), each
// of one to four digits; false for anything else.
bool SgrMouseParams(const std::string& params, int (&out)[3]) {
  if (params.empty() || params[0] != '<') return false;
  std::size_t pos = 1;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= params.size() || params[pos] != ';') return false;
      ++pos;
    }
    int value = 0;
    std::size_t digits = 0;
    // Reads up to five digits: the fifth only shows that the number is too long, and the check
    // below then refuses the report.
    while (pos < params.size() && params[pos] >= '0' && params[pos] <= '9' && digits < 5) {
      value = value * 10 + (params[pos++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 4) return false;
    out[i] = value;
  }
  return pos == params.size();
}

// The keys of "CSI n ~".
int TildeScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return key::kHome;
    case 2:
      return key::kIns;
    case 3:
      return key::kDel;
    case 4:
    case 8:
      return key::kEnd;
    case 5:
      return key::kPgUp;
    case 6:
      return key::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // The numbers leave a gap at 16, hence two ranges: 15 gives 59 + 4 = 63 (F5), and 18 below
      // gives 64 + 1 = 65 (F7).
      return key::kF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return key::kF6 + (n - 17);
    default:
      return -1;
  }
}

// Final bytes that mean the same key after CSI and after SS3.
int CursorScan(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return key::kUp;
    case 'B':
      return key::kDown;
    case 'C':
      return key::kRight;
    case 'D':
      return key::kLeft;
    case 'H':
      return key::kHome;
    case 'F':
      return key::kEnd;
    case 'P':
      return key::kF1;
    case 'Q':
      return key::kF2;
    case 'R':
      return key::kF3;
    case 'S':
      return key::kF4;
    default:
      return -1;
  }
}

}  // namespace

void KeyDecoder::Add(std::string_view bytes) {
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and fail
  // the range tests.
  for (char c : bytes) Add(static_cast<uint8_t>(c));
}

void KeyDecoder::Add(uint8_t byte) {
  waited_ms_ = 0;
  switch (state_) {
    case State::kGround:
      Ground(byte);
      return;
    case State::kEsc:
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else {
        // Not a sequence: the Esc key, then whatever came after it.
        Reset();
        keys_.push_back(Key::Character(key::kEsc));
        // The byte may itself start something: ESC ESC gives one Esc key and leaves the second ESC
        // pending.
        Ground(byte);
      }
      return;
    case State::kCsi:
      // The Linux console sends F1 to F5 as ESC [ [ A to E. The second bracket counts only
      // directly after the first; after parameters it is an ordinary final byte.
      if (params_.empty() && byte == '[') {
        state_ = State::kCsiLinux;
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() < kMaxParams) params_.push_back(static_cast<char>(byte));
      } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishCsi(byte);
      } else {
        // A broken sequence: drop it and take the byte afresh.
        Reset();
        Ground(byte);
      }
      return;
    case State::kCsiLinux:
      Reset();
      // 'C' gives 59 + 2 = 61 (F3). Other printable bytes end the sequence without a key.
      if (byte >= 'A' && byte <= 'E') {
        Extended(static_cast<uint8_t>(key::kF1 + (byte - 'A')));
      } else if (byte < 0x20 || byte > 0x7E) {
        Ground(byte);
      }
      return;
    case State::kSs3:
      if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() < kMaxParams) params_.push_back(static_cast<char>(byte));
      } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishSs3(byte);
      } else {
        Reset();
        Ground(byte);
      }
      return;
    case State::kX10:
      // The report's bytes carry their values plus 32, so a control byte cannot belong to it and
      // is taken afresh.
      if (byte < 0x20) {
        Reset();
        Ground(byte);
        return;
      }
      params_.push_back(static_cast<char>(byte));
      if (params_.size() == 3) FinishX10();
      return;
    case State::kStale:
      // Two ways to find the end: after an X10 report the missing bytes are counted, since they
      // may have any value from 0x20 up; otherwise a final byte is looked for. A byte that fits
      // neither starts afresh, so a real key is not lost.
      if (stale_bytes_ > 0 && byte >= 0x20) {
        if (--stale_bytes_ == 0) Reset();
      } else if (stale_bytes_ == 0 && byte >= 0x20 && byte <= 0x3F) {
        // more of the parameters
      } else if (stale_bytes_ == 0 && byte >= 0x40 && byte <= 0x7E) {
        Reset();  // its final byte
      } else {
        Reset();
        Ground(byte);
      }
      return;
    case State::kUtf8: {
      // The unfinished character is dropped, but the byte that broke it is still decoded.
      if ((byte & 0xC0) != 0x80) {
        Reset();
        Ground(byte);
        return;
      }
      utf8_.push_back(static_cast<char>(byte));
      if (utf8_.size() < utf8_len_) return;
      char32_t cp = 0;
      auto len = DecodeUtf8(utf8_, 0, cp);
      // Done before the returns below, so a character that is dropped also leaves the decoder
      // ready for the next byte.
      Reset();
      if (!len) return;
      // The glyphs code page 437 shows at its control positions (a pasted
      // ♪ would be Enter, ← Esc) are characters, not keys: dropped.
      auto ch = UnicodeToCp437(cp);
      if (ch && *ch >= 0x20 && *ch != 0x7F) keys_.push_back(Key::Character(*ch));
      return;
    }
  }
}

// Expects the ground state, so callers in another state call Reset first. It changes state_ only
// when the byte opens a sequence or a multi-byte character.
void KeyDecoder::Ground(uint8_t byte) {
  if (byte == 0x1B) {
    state_ = State::kEsc;
  } else if (byte == '\r' || byte == '\n') {
    keys_.push_back(Key::Character(key::kEnter));
  } else if (byte == 0x7F || byte == 0x08) {
    keys_.push_back(Key::Character(key::kBackspace));
  } else if (byte == kCtrlL) {
    repaint_ = true;
  } else if (byte == 0) {
    Extended(3);
  } else if (byte < 0x80) {
    keys_.push_back(Key::Character(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 lie beyond
    // Unicode. The lead fixes the length: 0xE2 means 3 bytes.
    state_ = State::kUtf8;
    utf8_.assign(1, static_cast<char>(byte));
    utf8_len_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  }
  // Anything else is a stray continuation byte or an impossible lead: dropped.
}

void KeyDecoder::FinishCsi(uint8_t final_byte) {
  // A bare M does not end the report: three raw bytes follow, and params_, still empty, collects
  // them.
  if (final_byte == 'M' && params_.empty()) {
    state_ = State::kX10;
    return;
  }
  int mouse[3];
  if ((final_byte == 'M' || final_byte == 'm') && SgrMouseParams(params_, mouse)) {
    Reset();
    Mouse(mouse[0], mouse[1], mouse[2], final_byte == 'm');
    return;
  }
  int scan = -1;
  if (final_byte == '~') {
    scan = TildeScan(FirstParam(params_));
  } else if (final_byte == 'Z') {
    scan = 15;  // Shift-Tab
  } else if (params_.empty() || params_[0] != '<') {
    // Mouse and other reports start with a private marker; keys don't.
    scan = CursorScan(final_byte);
  }
  // Comes after the parameters were read, because it clears them.
  Reset();
  if (scan >= 0) Extended(static_cast<uint8_t>(scan));
}

// Parameters are dropped unread, so modifiers have no effect. Keypad letters map by distance from
// 'j': 'p' gives 112 - 106 + 42 = 48, the character '0'.
void KeyDecoder::FinishSs3(uint8_t final_byte) {
  Reset();
  int scan = CursorScan(final_byte);
  if (scan >= 0) {
    Extended(static_cast<uint8_t>(scan));
  } else if (final_byte == 'M') {
    keys_.push_back(Key::Character(key::kEnter));  // keypad Enter
  } else if (final_byte >= 'j' && final_byte <= 'y') {
    // The keypad in application mode: "*+,-./0123456789".
    keys_.push_back(Key::Character(static_cast<uint8_t>(final_byte - 'j' + '*')));
  }
}

// The release test masks with 0x63, which ignores modifiers but keeps the motion and wheel bits: 3
// and 7 are releases, 67 is not.
void KeyDecoder::FinishX10() {
  // The cast back to unsigned comes before the subtraction, so 0xFF gives 223 where char is signed
  // too. A byte of 0x20 gives position 0, which Mouse refuses.
  auto at = [&](int i) { return static_cast<uint8_t>(params_[i]) - 32; };
  const int b = at(0), col = at(1), row = at(2);
  Reset();
  // The X10 form tells a release only as button 3, for whichever button.
  Mouse(b, col, row, (b & 0x63) == 3);
}

// The low two bits name the button and 64 marks the wheel: 0 is the left button, 18 (16 + 2) the
// right one with a modifier, 65 a step down.
void KeyDecoder::Mouse(int b, int col, int row, bool release) {
  // 32: motion; 128: buttons 8 to 11.
  if (release || col < 1 || row < 1 || b > 255 || (b & (32 | 128)) != 0) return;
  MouseEvent event;
  event.row = row;
  event.col = col;
  if (b & 64) {
    if ((b & 3) > 1) return;  // sideways
    event.kind = (b & 3) == 0 ? MouseEvent::Kind::kWheelUp : MouseEvent::Kind::kWheelDown;
  } else {
    if ((b & 3) == 3) return;  // no button (a release in the X10 form)
    event.button = b & 3;      // modifiers (4, 8, 16) are ignored
  }
  // Tested before either queue is touched, so a lost event leaves no empty entry behind in keys_.
  if (mice_.size() >= kMaxMouseEvents) return;
  mice_.push_back(event);
  keys_.emplace_back();
}

void KeyDecoder::Extended(uint8_t scan) {
  keys_.push_back(Key::Extended(scan));
}

// Leaves waited_ms_, repaint_ and the queues alone: input already decoded survives a broken
// sequence, and Add and Timeout keep the time themselves.
void KeyDecoder::Reset() {
  state_ = State::kGround;
  params_.clear();
  utf8_.clear();
  utf8_len_ = 0;
  stale_bytes_ = 0;
}

void KeyDecoder::Timeout(int elapsed_ms) {
  if (state_ == State::kStale) {
    waited_ms_ += std::max(0, elapsed_ms);
    if (waited_ms_ >= kStaleMs) {
      Reset();
      waited_ms_ = 0;
    }
    return;
  }
  // Negative in the ground state and within a UTF-8 character, which waits for its next byte
  // without a limit.
  if (MsUntilTimeout() < 0) return;
  waited_ms_ += std::max(0, elapsed_ms);
  if (waited_ms_ < kEscTimeoutMs) return;
  const State was = state_;
  // Taken before Reset clears params_: an X10 report with one byte in has 2 to come. In other
  // states the number is not used.
  const int x10_left = 3 - static_cast<int>(params_.size());
  Reset();
  // The stale time is counted from here, not from the last byte.
  waited_ms_ = 0;
  if (was == State::kEsc) {
    keys_.push_back(Key::Character(key::kEsc));
  } else {
    // The rest of the sequence may still come (a slow line): swallowed too.
    state_ = State::kStale;
    if (was == State::kX10) stale_bytes_ = x10_left;
  }
}

int KeyDecoder::MsUntilTimeout() const {
  switch (state_) {
    case State::kEsc:
    case State::kCsi:
    case State::kCsiLinux:
    case State::kSs3:
    case State::kX10:
      // Held at 0 or above, because a negative result means that nothing waits.
      return std::max(0, kEscTimeoutMs - waited_ms_);
    case State::kStale:
      return std::max(0, kStaleMs - waited_ms_);
    default:
      return -1;
  }
}

bool KeyDecoder::TakeRepaint() {
  const bool asked = repaint_;
  repaint_ = false;
  return asked;
}

std::optional<Key> KeyDecoder::TakeKey() {
  MouseEvent passed_over;
  // Each event passed over is gone for good, from both queues. When the loop ends, keys_ is empty
  // or has a key at its front.
  while (TakeMouse(passed_over)) {
  }
  if (keys_.empty()) return std::nullopt;
  const Key k = *keys_.front();
  keys_.pop_front();
  return k;
}

bool KeyDecoder::TakeMouse(MouseEvent& event) {
  if (keys_.empty() || keys_.front()) return false;
  keys_.pop_front();
  // Cannot be empty here: Mouse adds to both queues at once, and they are taken from together.
  event = mice_.front();
  mice_.pop_front();
  return true;
}

void KeyDecoder::Clear() {
  Reset();
  repaint_ = false;
  waited_ms_ = 0;
  keys_.clear();
  mice_.clear();
}

}  // namespace bwq
