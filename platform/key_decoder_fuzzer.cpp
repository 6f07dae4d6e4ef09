// Arbitrary terminal bytes and pauses: the decoder gives only keys the PC
// keyboard has (an extended key has a known scan code, a character is never
// NUL), never stalls once the input goes quiet, and keeps its buffers small.
// A control key (Enter, Backspace, Esc, any of 1-31 and 127) comes only from
// a control byte of the input: never from a character, such as a pasted
// glyph that code page 437 shows at a control position. A mouse event has a
// kind, button and position a report can give. The seeds are in
// tests/fuzz_seeds/key_decoder_fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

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

void Drain(bwq::KeyDecoder& d, bool controls_in_input) {
  bwq::MouseEvent mouse;
  while (d.HasInput()) {
    if (d.TakeMouse(mouse)) {
      CheckMouse(mouse);
      continue;
    }
    if (!d.HasKey()) std::abort();
    const std::optional<bwq::Key> k = d.TakeKey();
    if (!k) std::abort();
    if (k->IsExtended()) {
      if (!KnownScan(k->Scan())) std::abort();
      continue;
    }
    const uint8_t ch = k->Char();
    if (ch == 0 || (!controls_in_input && (ch < 0x20 || ch == 0x7F))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  bwq::KeyDecoder d;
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
    Drain(d, controls);
  }
  // Quiet input: after the Esc delay everything pending comes out, and
  // after the stale time nothing waits any more.
  d.Timeout(bwq::KeyDecoder::kEscTimeoutMs);
  d.Timeout(bwq::KeyDecoder::kEscTimeoutMs);
  d.Timeout(bwq::KeyDecoder::kStaleMs);
  Drain(d, controls);
  if (d.MsUntilTimeout() >= 0) std::abort();
  return 0;
}
