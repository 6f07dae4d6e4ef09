#include "platform/key_decoder.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace bwq {

namespace {

constexpr std::size_t kMaxParams = 32;

// The first number of a sequence's parameters ("15;2" gives 15), or -1.
int FirstParam(const std::string& params) {
  int value = -1;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    if (value > 9999) return -1;
  }
  return value;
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
        keys_.push_back(key::kEsc);
        Ground(byte);
      }
      return;
    case State::kCsi:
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
    case State::kUtf8: {
      if ((byte & 0xC0) != 0x80) {
        Reset();
        Ground(byte);
        return;
      }
      utf8_.push_back(static_cast<char>(byte));
      if (utf8_.size() < utf8_len_) return;
      char32_t cp = 0;
      auto len = DecodeUtf8(utf8_, 0, cp);
      Reset();
      if (!len) return;
      // The glyphs code page 437 shows at its control positions (a pasted
      // ♪ would be Enter, ← Esc) are characters, not keys: dropped.
      auto ch = UnicodeToCp437(cp);
      if (ch && *ch >= 0x20 && *ch != 0x7F) keys_.push_back(*ch);
      return;
    }
  }
}

void KeyDecoder::Ground(uint8_t byte) {
  if (byte == 0x1B) {
    state_ = State::kEsc;
  } else if (byte == '\r' || byte == '\n') {
    keys_.push_back(key::kEnter);
  } else if (byte == 0x7F || byte == 0x08) {
    keys_.push_back(key::kBackspace);
  } else if (byte == kCtrlL) {
    repaint_ = true;
  } else if (byte == 0) {
    Extended(3);
  } else if (byte < 0x80) {
    keys_.push_back(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    utf8_.assign(1, static_cast<char>(byte));
    utf8_len_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  }
  // Anything else is a stray continuation byte or an impossible lead: dropped.
}

void KeyDecoder::FinishCsi(uint8_t final_byte) {
  int scan = -1;
  if (final_byte == '~') {
    scan = TildeScan(FirstParam(params_));
  } else if (final_byte == 'Z') {
    scan = 15;  // Shift-Tab
  } else if (params_.empty() || params_[0] != '<') {
    // Mouse and other reports start with a private marker; keys don't.
    scan = CursorScan(final_byte);
  }
  Reset();
  if (scan >= 0) Extended(static_cast<uint8_t>(scan));
}

void KeyDecoder::FinishSs3(uint8_t final_byte) {
  Reset();
  int scan = CursorScan(final_byte);
  if (scan >= 0) {
    Extended(static_cast<uint8_t>(scan));
  } else if (final_byte == 'M') {
    keys_.push_back(key::kEnter);  // keypad Enter
  } else if (final_byte >= 'j' && final_byte <= 'y') {
    // The keypad in application mode: "*+,-./0123456789".
    keys_.push_back(final_byte - 'j' + '*');
  }
}

void KeyDecoder::Extended(uint8_t scan) {
  keys_.push_back(0);
  keys_.push_back(scan);
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  params_.clear();
  utf8_.clear();
  utf8_len_ = 0;
}

void KeyDecoder::Timeout(int elapsed_ms) {
  if (MsUntilTimeout() < 0) return;
  waited_ms_ += std::max(0, elapsed_ms);
  if (waited_ms_ < kEscTimeoutMs) return;
  bool lone_esc = state_ == State::kEsc;
  Reset();
  waited_ms_ = 0;
  if (lone_esc) keys_.push_back(key::kEsc);
}

int KeyDecoder::MsUntilTimeout() const {
  switch (state_) {
    case State::kEsc:
    case State::kCsi:
    case State::kCsiLinux:
    case State::kSs3:
      return std::max(0, kEscTimeoutMs - waited_ms_);
    default:
      return -1;
  }
}

bool KeyDecoder::TakeRepaint() {
  const bool asked = repaint_;
  repaint_ = false;
  return asked;
}

int KeyDecoder::TakeKey() {
  if (keys_.empty()) return -1;
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::Clear() {
  Reset();
  repaint_ = false;
  waited_ms_ = 0;
  keys_.clear();
}

}  // namespace bwq
