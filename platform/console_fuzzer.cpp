// Arbitrary key bytes typed into a line: the line never grows past its
// limit, never holds a control character, and the cursor stays inside the
// text window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "tests/support/headless_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  bwq::HeadlessHost host;
  bwq::crt::Reset();
  // The first byte picks a small window, so wrapping and scrolling happen.
  int width = 1 + data[0] % 20;
  bwq::crt::Window(30, 10, 30 + width - 1, 12);
  std::size_t max = 1 + data[0] % 40;
  host.device.Type(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  for (;;) {
    std::string line;
    try {
      line = bwq::crt::ReadLn(max);
    } catch (const bwq::OutOfKeys&) {
      break;
    }
    if (line.size() > max) std::abort();
    for (char c : line) {
      if (static_cast<uint8_t>(c) < 32) std::abort();
    }
  }
  const bwq::ScreenMemory& s = bwq::Screen();
  bwq::crt::TextWindow w = bwq::crt::GetWindow();
  if (s.CursorRow() < w.top || s.CursorRow() > w.bottom || s.CursorCol() < w.left ||
      s.CursorCol() > w.right) {
    std::abort();
  }
  return 0;
}
