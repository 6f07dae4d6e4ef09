// What the terminal back end sends: bytes and CPU time for one step of a
// pull-down menu's highlight (two rows change) and for a repaint of every
// cell, presented into a pseudo-terminal as an xterm-256color terminal.
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/screen_memory.h"
#include "platform/terminal/terminal.h"
#include "screen/kit.h"

namespace {

int g_master = -1;

// Everything written so far is already in the pseudo-terminal's buffer.
std::size_t Drain() {
  std::size_t total = 0;
  char buf[65536];
  for (;;) {
    pollfd p{g_master, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return total;
    ssize_t n = read(g_master, buf, sizeof buf);
    if (n <= 0) return total;
    total += static_cast<std::size_t>(n);
  }
}

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

constexpr int kBoxRow = 6, kBoxCol = 25, kBoxWidth = 30, kItems = 12;
const uint8_t kText = bwq::MakeAttr(0, 7);
const uint8_t kSel = bwq::MakeAttr(15, 4);

// The highlight of a pull-down with SelStyle 1: the inside width of the row.
void Highlight(int item, uint8_t attr) {
  for (int c = kBoxCol + 1; c < kBoxCol + kBoxWidth - 1; ++c) {
    bwq::Screen().PutAttr(kBoxRow + item, c, attr);
  }
}

}  // namespace

int main() {
  int slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&g_master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 1;
  }
  bwq::TerminalDevice device;
  if (!device.OpenOn(slave, "xterm-256color")) {
    std::fprintf(stderr, "cannot open the terminal\n");
    return 1;
  }
  bwq::ScreenMemory& s = bwq::Screen();
  bwq::InitWindows();
  bwq::FillBlock(1, 1, 25, 80, 176, bwq::MakeAttr(7, 0));
  bwq::OpenWindow(1, 1, 3, 80, bwq::MakeAttr(7, 1), bwq::MakeAttr(15, 1), 2, 0, 0, 0);
  bwq::OpenWindow(kBoxRow, kBoxCol, kItems + 2, kBoxWidth, kText, bwq::MakeAttr(15, 7), 2,
                  bwq::MakeAttr(8, 0), 2, 0);
  for (int i = 1; i <= kItems; ++i) bwq::WriteCentred(i, "Item " + std::to_string(i));
  Highlight(1, kSel);
  s.SetCursorVisible(false);
  Drain();
  device.Present(s);
  std::size_t first = Drain();

  // One Down: the highlight leaves one row and lands on the next.
  constexpr int kRounds = 2000;
  std::size_t bytes = 0;
  double cpu = 0;
  int at = 1;
  for (int i = 0; i < kRounds; ++i) {
    int next = at % kItems + 1;
    Highlight(at, kText);
    Highlight(next, kSel);
    at = next;
    double t0 = CpuMs();
    device.Present(s);
    cpu += CpuMs() - t0;
    bytes += Drain();
  }
  const int changed = 2 * (kBoxWidth - 2);
  std::printf(
      "one Down in a %d-item pull-down: %d cells change (%d bytes as UTF-8 text), "
      "%.1f bytes sent, %.4f ms CPU\n",
      kItems, changed, changed, static_cast<double>(bytes) / kRounds, cpu / kRounds);

  // Every cell changes (character and attribute).
  constexpr int kFullRounds = 200;
  bytes = 0;
  cpu = 0;
  for (int i = 0; i < kFullRounds; ++i) {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        s.Put(r, c, static_cast<uint8_t>('A' + (r + c + i) % 26),
              static_cast<uint8_t>(i % 2 ? 0x1F : 0x4E));
      }
    }
    double t0 = CpuMs();
    device.Present(s);
    cpu += CpuMs() - t0;
    bytes += Drain();
  }
  std::printf("first paint of the menu screen: %zu bytes\n", first);
  std::printf("repaint of all 2000 cells: %.1f bytes sent, %.4f ms CPU\n",
              static_cast<double>(bytes) / kFullRounds, cpu / kFullRounds);
  device.Shutdown();
  close(slave);
  close(g_master);
  return 0;
}
