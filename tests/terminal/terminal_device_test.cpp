// The terminal device on a pseudo-terminal: what it writes when it hands
// the terminal over and takes it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "platform/dos/exec.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "platform/terminal/terminal.h"
#include "tests/support/scoped_env.h"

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
    parts.device = &device;
    parts.time = &time_;
    host::Install(parts);
    Screen().SetRows(25);
    Screen().SetVideoMode(3);
    Screen().SetCursorVisible(false);
  }
  void TearDown() override {
    host::Install({});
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
  // Bytes as the terminal sends them.
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  TerminalDevice device;
  MonotonicTime time_;
  HostParts parts;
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
  parts.start_program = [](std::string_view, std::string_view, const dos::ExecOptions&) -> int {
    throw std::runtime_error("lost");
  };
  host::Install(parts);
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

constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// Mouse reporting is on from the first wait of a menu, off while an answer
// is typed, while the terminal is handed over and once it is given back;
// each change is asked once.
TEST_F(TerminalDeviceTest, MouseReportingFollowsWhoHasTheTerminal) {
  EXPECT_TRUE(device.Mouse());
  Fill('M', 0x1E);
  host::Flush();
  device.Idle(1);
  std::string out = Written();
  EXPECT_FALSE(Has(out, kMouseOn)) << out;  // no menu has waited yet
  EXPECT_FALSE(device.WaitInput(0));
  EXPECT_EQ(Written(), kMouseOn);
  {
    host::MouseHeldOff typing;
    host::MouseHeldOff nested;
    device.Idle(1);
    EXPECT_EQ(Written(), kMouseOff);
  }
  device.Idle(1);
  EXPECT_EQ(Written(), kMouseOn);
  device.Idle(1);
  EXPECT_EQ(Written(), "");
  // A reader of keys alone waits (a form, a prompt): off; a mere look for
  // a key changes nothing; the list waits again: on.
  EXPECT_FALSE(device.WaitKey(1));
  EXPECT_EQ(Written(), kMouseOff);
  EXPECT_FALSE(device.WaitKey(0));
  EXPECT_EQ(Written(), "");
  EXPECT_FALSE(device.WaitInput(1));
  EXPECT_EQ(Written(), kMouseOn);
  EXPECT_FALSE(device.WaitKey(0));
  EXPECT_EQ(Written(), "");
  {
    std::unique_ptr<HandedOver> terminal = device.Suspend();
    out = Written();
    EXPECT_TRUE(Has(out, kMouseOff)) << out;
    EXPECT_LT(out.find(kMouseOff), out.find("\x1b[?1049l")) << out;
  }
  device.Idle(1);
  out = Written();
  EXPECT_TRUE(Has(out, kMouseOn)) << out;
  device.Shutdown();
  out = Written();
  EXPECT_TRUE(Has(out, kMouseOff)) << out;
}

TEST_F(TerminalDeviceTest, MouseReportsAreInputForTheMenusOnly) {
  Type("\x1b[<0;5;3Mx");
  host::Input in = host::ReadInput();
  ASSERT_TRUE(in.IsMouse());
  EXPECT_EQ(in.mouse, (MouseEvent{MouseEvent::Kind::kPress, MouseEvent::kLeft, 3, 5}));
  in = host::ReadInput();
  EXPECT_EQ(in.key, Key::Character('x'));
  // A reader of keys passes reports over, also one put back for a menu.
  host::UnreadMouse(MouseEvent{});
  Type("\x1b[<65;1;1My");
  EXPECT_EQ(host::ReadKey(), Key::Character('y'));
  EXPECT_FALSE(host::KeyPressed());
}

// On a terminal one row short showing rows 2-25, a report of the
// terminal's row 3 is one of the screen's row 4.
TEST_F(TerminalDeviceTest, MouseRowsAreTheScreensOnABandOfIt) {
  winsize ws{};
  ws.ws_row = 24;
  ws.ws_col = 80;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  raise(SIGWINCH);
  Screen().SetFocusRows(3, 25);
  Fill('M', 0x1E);
  host::Flush();
  Type("\x1b[<0;5;3M");
  host::Input in = host::ReadInput();
  ASSERT_TRUE(in.IsMouse());
  EXPECT_EQ(in.mouse.row, 4);
  EXPECT_EQ(in.mouse.col, 5);
  Screen().SetFocusRows(1, 25);
}

// A resize signalled before the first wait (the pipe that ends a wait is
// made at the first one) is painted during that wait, not only once a key
// comes: a reader of the terminal sees the band of 24 rows and then types.
TEST_F(TerminalDeviceTest, AResizeBeforeTheFirstWaitIsPaintedDuringIt) {
  Fill('M', 0x1E);
  host::Flush();
  Written();
  winsize ws{};
  ws.ws_row = 24;
  ws.ws_col = 80;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  raise(SIGWINCH);
  bool painted = false;
  std::thread reader([&] {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pollfd p{master_, POLLIN, 0};
    while (!Has(out, "MMMMMMMMMM") && std::chrono::steady_clock::now() < end) {
      char buf[4096];
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    }
    painted = Has(out, "MMMMMMMMMM");
    Type("x");
  });
  EXPECT_EQ(host::ReadKey(), Key::Character('x'));
  reader.join();
  EXPECT_TRUE(painted);
}

// Turned off by the user, or on a terminal whose terminfo entry knows no
// mouse: never a word of it, also not on the way out.
TEST_F(TerminalDeviceTest, NoMouseWhereNotWantedOrNotKnown) {
  for (const char* type : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(type);
    device.Shutdown();
    Written();
    device.AllowMouse(std::string_view(type) == "vt100");
    ASSERT_TRUE(device.OpenOn(slave_, type));
    EXPECT_FALSE(device.Mouse());
    Fill('M', 0x1E);
    host::Flush();
    device.WaitInput(0);
    { host::MouseHeldOff typing; }
    device.Idle(1);
    { std::unique_ptr<HandedOver> terminal = device.Suspend(); }
    host::Flush();
    device.Shutdown();
    const std::string out = Written();
    EXPECT_FALSE(Has(out, "\x1b[?1000h")) << out;
    EXPECT_FALSE(Has(out, "\x1b[?1006h")) << out;
    EXPECT_FALSE(Has(out, kMouseOff)) << out;
  }
  device.AllowMouse(true);
}

// Opened, the device takes the size the terminal tells, LINES and COLUMNS
// aside; a terminal that tells none gets the one setupterm leaves in the
// entry (where LINES and COLUMNS count). Shown by the enlarge message.
TEST_F(TerminalDeviceTest, TakesTheSizeTheTerminalTellsWhenOpened) {
  struct Case {
    int rows, cols;
    std::optional<std::string> lines, columns;
    const char* shown;
  };
  const Case cases[] = {{30, 60, std::nullopt, std::nullopt, "(it is 60x30)"},
                        {30, 60, "40", "70", "(it is 60x30)"},
                        {0, 0, "40", "70", "(it is 70x40)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const testing::ScopedEnv lines("LINES", c.lines), columns("COLUMNS", c.columns);
    device.Shutdown();
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(c.rows);
    ws.ws_col = static_cast<unsigned short>(c.cols);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
    ASSERT_TRUE(device.OpenOn(slave_, "xterm-256color"));
    Written();
    Fill('M', 0x1E);
    host::Flush();
    EXPECT_TRUE(Has(Written(), c.shown));
  }
}

// Opened and shut, or refused (a type the terminfo library does not know):
// no descriptor is left open, and a refusal leaves the resize signal's
// action as it was.
TEST_F(TerminalDeviceTest, LeavesNoDescriptorNorSignalBehind) {
  device.Shutdown();
  auto open_descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  auto resize_action = [] {
    struct sigaction now {};
    sigaction(SIGWINCH, nullptr, &now);
    return now.sa_handler;
  };
  const auto before = open_descriptors();
  ASSERT_TRUE(device.OpenOn(slave_, "xterm-256color"));
  device.Shutdown();
  EXPECT_EQ(open_descriptors(), before);
  signal(SIGWINCH, SIG_IGN);
  EXPECT_FALSE(device.OpenOn(slave_, "bwq-no-such-type"));
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(resize_action(), SIG_IGN);
  signal(SIGWINCH, SIG_DFL);
}

}  // namespace
}  // namespace bwq
