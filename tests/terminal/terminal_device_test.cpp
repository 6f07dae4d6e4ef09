// The terminal device on a pseudo-terminal: what it writes when it hands
// the terminal over and takes it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/dos/exec.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "platform/terminal/terminal.h"

namespace bwq {
namespace {

class TerminalDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    ASSERT_TRUE(device.OpenOn(slave_, "xterm-256color"));
    host::Install(&device, &time_);
    Screen().SetRows(25);
    Screen().SetVideoMode(3);
    Screen().SetCursorVisible(false);
  }
  void TearDown() override {
    dos::SetExecHook(nullptr);
    host::Install(nullptr, nullptr);
    device.Shutdown();
    close(slave_);
    close(master_);
  }
  // Everything written so far (it is in the pseudo-terminal's buffer).
  std::string Written() {
    std::string out;
    char buf[65536];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  void Fill(char ch, uint8_t attr) { Screen().Clear(static_cast<uint8_t>(ch), attr); }

  TerminalDevice device;
  MonotonicTime time_;
  int master_ = -1, slave_ = -1;
};

// Back from a child, nothing is drawn until the shell has put its own
// screen back: then the alternate screen and every cell come in one update,
// and the child's window (R) never shows again.
TEST_F(TerminalDeviceTest, TakenBackThenPaintedOnceFromTheScreenOfThen) {
  Fill('M', 0x1E);
  host::Flush();
  Fill('R', 0x07);  // the run window, shown while the child starts
  host::Flush();
  Written();
  {
    std::unique_ptr<HandedOver> terminal = device.Suspend();
    EXPECT_NE(Written().find("\x1b[?1049l"), std::string::npos);
    terminal->Write("child\r\n");
    EXPECT_NE(Written().find("child"), std::string::npos);
  }
  EXPECT_EQ(Written(), "");
  Fill('M', 0x1E);
  host::Flush();
  const std::string back = Written();
  EXPECT_NE(back.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(back.find('R'), std::string::npos);
  EXPECT_GE(std::count(back.begin(), back.end(), 'M'), 2000);
}

// However the run ends, the terminal comes back: here the program's run
// throws while the terminal is handed over.
TEST_F(TerminalDeviceTest, AnExceptionDuringTheRunGivesTheTerminalBack) {
  Fill('M', 0x1E);
  host::Flush();
  Written();
  dos::SetExecHook([](std::string_view, std::string_view, const dos::ExecOptions&) -> int {
    throw std::runtime_error("lost");
  });
  EXPECT_THROW(dos::Exec("prog", ""), std::runtime_error);
  // The screen memory is as before: the next wait for a key repaints it.
  device.Idle(1);
  const std::string back = Written();
  EXPECT_NE(back.find("\x1b[?1049h"), std::string::npos);
  EXPECT_GE(std::count(back.begin(), back.end(), 'M'), 2000);
}

// The pause line in the attribute's colours while handed over, and plain
// where the screen was shown the monochrome way (video mode 7), whatever
// the screen's mode is by then.
TEST_F(TerminalDeviceTest, PauseLineInTheColoursTheScreenWasShownIn) {
  for (uint8_t mode : {3, 7}) {
    SCOPED_TRACE(mode);
    Screen().SetVideoMode(mode);
    Fill('M', 0x1E);
    host::Flush();
    Screen().SetVideoMode(3);
    Written();
    std::unique_ptr<HandedOver> terminal = device.Suspend();
    Written();
    terminal->Write("Press", 0x1E);
    const std::string text = Written();
    EXPECT_EQ(text, mode == 7 ? "Press" : "\x1b[93m\x1b[44mPress\x1b(B\x1b[m");
  }
}

}  // namespace
}  // namespace bwq
