// Arbitrary terminal bytes and pauses: the decoder gives only whole DOS keys
// (a 0 is always followed by a known scan code), never stalls once the
// input goes quiet, and keeps its buffers small. A control key (Enter,
// Backspace, Esc, any of 1-31 and 127) comes only from a control byte of
// the input: never from a character, such as a pasted glyph that code page
// 437 shows at a control position. A mouse event never comes between a 0 and
// its scan code, and has a kind, button and position a report can give. The
// seeds are in tests/fuzz_seeds/key_decoder_fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/key_decoder.h"

namespace {

bool KnownScan(int scan) {
  return scan == 3 || scan == 15 || scan == 133 || scan == 134 || (scan >= 59 && scan <= 68) ||
         scan == 71 || scan == 72 || scan == 73 || scan == 75 || scan == 77 || scan == 79 ||
         scan == 80 || scan == 81 || scan == 82 || scan == 83;
}

void CheckMouse(const bwq::MouseEvent& m) {
  using Kind = bwq::MouseEvent::Kind;
  if (m.kind != Kind::kPress && m.kind != Kind::kWheelUp && m.kind != Kind::kWheelDown) {
    std::abort();
  }
  if (m.button < 0 || m.button > 2 || m.row < 1 || m.row > 9999 || m.col < 1 || m.col > 9999) {
    std::abort();
  }
}

void Drain(bwq::KeyDecoder& d, bool& after_nul, bool controls_in_input) {
  bwq::MouseEvent mouse;
  while (d.HasInput()) {
    if (d.TakeMouse(mouse)) {
      if (after_nul) std::abort();
      CheckMouse(mouse);
      continue;
    }
    if (!d.HasKey()) std::abort();
    int k = d.TakeKey();
    if (k < 0 || k > 255) std::abort();
    if (!after_nul && !controls_in_input && k != 0 && (k < 0x20 || k == 0x7F)) std::abort();
    if (after_nul) {
      if (!KnownScan(k)) std::abort();
      after_nul = false;
    } else if (k == 0) {
      after_nul = true;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  bwq::KeyDecoder d;
  bool after_nul = false;
  bool controls = false;  // a control byte was in the input so far
  // Byte 0xFF followed by n stands for a pause of n ms; every other byte is input.
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {
      d.Timeout(data[++i]);
    } else {
      controls = controls || data[i] < 0x20 || data[i] == 0x7F;
      d.Add(data[i]);
    }
    if (d.KeyCount() > 4 * (size + 1)) std::abort();
    // A scan code may come in the same batch as its 0, never later.
    Drain(d, after_nul, controls);
    if (after_nul) std::abort();
  }
  // Quiet input: after the Esc delay everything pending comes out, and
  // after the stale time nothing waits any more.
  d.Timeout(bwq::KeyDecoder::kEscTimeoutMs);
  d.Timeout(bwq::KeyDecoder::kEscTimeoutMs);
  d.Timeout(bwq::KeyDecoder::kStaleMs);
  Drain(d, after_nul, controls);
  if (after_nul || d.MsUntilTimeout() >= 0) std::abort();
  return 0;
}
