// The terminal back end as a terminal emulator shows it: the demo program in
// a pseudo-terminal, read back cell by cell.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/rig/pty_terminal.h"

namespace bwq {
namespace {

using rig::Key;
using rig::PtyTerminal;

rig::ProgramOptions Demo(std::vector<std::string> args = {}) {
  rig::ProgramOptions o;
  o.argv = {std::string(BWQ_BIN_DIR) + "/tests/kitdemo"};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  return o;
}

#define ASSERT_SHOWS(t, text) ASSERT_TRUE((t).WaitForText(text)) << (t).Dump()
// The demo's screen is complete once its bottom row has arrived.
#define ASSERT_READY(t) ASSERT_TRUE((t).WaitForTextAt(25, 40, "BY*U")) << (t).Dump()

void ExpectCell(const PtyTerminal& t, int row, int col, int cp437, int fg, int bg) {
  rig::Cell c = t.At(row, col);
  EXPECT_EQ(c.cp437, cp437) << "at " << row << "," << col << " glyph " << c.utf8;
  EXPECT_EQ(c.fg, fg) << "foreground at " << row << "," << col;
  EXPECT_EQ(c.bg, bg) << "background at " << row << "," << col;
}

void ExpectIntact(PtyTerminal& t) {
  EXPECT_EQ(t.TerminalProblems(), "") << t.Dump();
}

// The bar window, the shadowed menu box, the highlight and a few single
// cells, in each colour depth the back end serves.
TEST(TerminalDemo, ShowsFramedShadowedWindowsInDosColours) {
  for (const char* term : {"xterm-256color", "xterm"}) {
    SCOPED_TRACE(term);
    rig::ProgramOptions o = Demo({"--exit", "3"});
    o.term = term;
    PtyTerminal t(o);
    ASSERT_TRUE(t.Started()) << t.Error();
    ASSERT_READY(t);
    EXPECT_TRUE(t.AltScreen());
    EXPECT_FALSE(t.CursorVisible());
    // Bar: double frame white on blue, text light grey on blue.
    ExpectCell(t, 1, 1, 0xC9, 15, 1);
    ExpectCell(t, 1, 80, 0xBB, 15, 1);
    ExpectCell(t, 3, 1, 0xC8, 15, 1);
    ExpectCell(t, 2, 1, 0xBA, 15, 1);
    ExpectCell(t, 2, 4, 'K', 7, 1);
    ExpectCell(t, 1, 39, 'M', 14, 1);  // title " Main " in yellow
    // Menu box rows 6-19, columns 25-54, white frame on light grey.
    ExpectCell(t, 6, 25, 0xC9, 15, 7);
    ExpectCell(t, 19, 54, 0xBC, 15, 7);
    ExpectCell(t, 8, 38, 'B', 14, 7);  // hot letter
    ExpectCell(t, 8, 39, 'r', 0, 7);
    // The highlight: the inside of row 7, white on red.
    ExpectCell(t, 7, 26, ' ', 15, 4);
    ExpectCell(t, 7, 38, 'A', 15, 4);
    ExpectCell(t, 7, 53, ' ', 15, 4);
    // Shadow: one row down, two columns right, dark grey on black over the
    // background pattern; the cell before it is untouched.
    ExpectCell(t, 20, 27, 0xB0, 8, 0);
    ExpectCell(t, 20, 56, 0xB0, 8, 0);
    ExpectCell(t, 7, 55, 0xB0, 8, 0);
    ExpectCell(t, 7, 56, 0xB0, 8, 0);
    ExpectCell(t, 20, 26, 0xB0, 7, 0);
    ExpectCell(t, 6, 55, 0xB0, 7, 0);
    // Black is black on a terminal of light colours too.
    EXPECT_FALSE(t.At(20, 26).default_bg);
    EXPECT_FALSE(t.At(20, 27).default_bg);
    // Every picture glyph of 1-31 and 127.
    for (int ch = 1; ch < 32; ++ch) ExpectCell(t, 25, ch, ch, 15, 0);
    ExpectCell(t, 25, 32, 127, 15, 0);
    ExpectCell(t, 25, 40, 'B', 6, 0);   // brown
    ExpectCell(t, 25, 41, 'Y', 14, 0);  // yellow, distinct
    ExpectCell(t, 25, 42, '*', 12, 0);
    EXPECT_TRUE(t.At(25, 42).blink);
    EXPECT_FALSE(t.At(25, 41).blink);

    t.SendKey(Key::kDown);
    ASSERT_TRUE(t.WaitUntil([&] { return t.At(8, 39).bg == 4; })) << t.Dump();
    ExpectCell(t, 8, 39, 'r', 15, 4);
    ExpectCell(t, 7, 38, 'A', 14, 7);
    ExpectCell(t, 7, 39, 'l', 0, 7);

    t.SendKey(Key::kEsc);
    rig::ExitStatus s = t.WaitExit();
    ASSERT_TRUE(s.exited) << s.Describe();
    EXPECT_EQ(s.code, 3);
    ExpectIntact(t);
  }
}

// NO_COLOR, or a terminal without colours: the monochrome adapter's way.
TEST(TerminalDemo, ShowsTheMonochromeWayWithNoColor) {
  for (bool no_color : {true, false}) {
    SCOPED_TRACE(no_color ? "NO_COLOR" : "xterm-mono");
    rig::ProgramOptions o = Demo();
    o.no_color = no_color;
    if (!no_color) o.term = "xterm-mono";
    PtyTerminal t(o);
    ASSERT_TRUE(t.Started()) << t.Error();
    ASSERT_SHOWS(t, "Lima");
    ASSERT_TRUE(t.WaitForTextAt(25, 40, "BY*U ")) << t.Dump();
    auto cell = [&](int row, int col) { return t.At(row, col); };
    // 0x1F bright, 0x17 normal, 0x70 reverse, 0x4F (the highlight) bright.
    EXPECT_TRUE(cell(1, 1).bold);
    EXPECT_FALSE(cell(1, 1).reverse);
    EXPECT_FALSE(cell(2, 4).bold);
    EXPECT_TRUE(cell(8, 39).reverse);
    EXPECT_FALSE(cell(8, 39).bold);
    EXPECT_FALSE(cell(7, 39).reverse);
    EXPECT_TRUE(cell(7, 39).bold);
    // No colours at all are sent.
    EXPECT_EQ(cell(8, 39).fg, 7);
    EXPECT_EQ(cell(8, 39).bg, 0);
    // 0x08 (the shadow) and 0x00 are invisible; 0x01 is underlined.
    EXPECT_EQ(cell(20, 30).utf8, " ");
    EXPECT_EQ(cell(25, 44).utf8, " ");
    EXPECT_TRUE(cell(25, 43).underline);
    EXPECT_FALSE(cell(25, 41).underline);
    t.SendKey(Key::kEsc);
    rig::ExitStatus s = t.WaitExit();
    EXPECT_TRUE(s.exited && s.code == 0) << s.Describe();
    ExpectIntact(t);
  }
}

// A read of the program's output may end inside a character: the rig still
// shows the character whole.
TEST(TerminalRig, ShowsACharacterWrittenInTwoParts) {
  rig::ProgramOptions o;
  o.argv = {"/bin/sh", "-c", "stty -echo; printf 'A\\342\\226'; read x; printf '\\221B'; read x"};
  PtyTerminal t(o);
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_TRUE(t.WaitUntil([&] { return t.BytesReceived() >= 3; })) << t.Dump();
  t.Send("\r");
  ASSERT_TRUE(t.WaitForTextAt(1, 1, "A░B")) << t.Dump();
  EXPECT_EQ(t.At(1, 2).cp437, 0xB0);
  t.Send("\r");
  EXPECT_TRUE(t.WaitExit().exited);
}

TEST(TerminalDemo, DeliversDosKeys) {
  PtyTerminal t(Demo({"--keys"}));
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_SHOWS(t, "Kit Demo");
  t.SendKey(Key::kF1);
  t.SendKey(Key::kUp);
  t.Send("\x1b[1;5B");   // Ctrl-Down
  t.Send("\xc3\xa9\r");  // é, Enter
  t.SendKey(Key::kBackspace);
  t.SendKey(Key::kF10);
  ASSERT_SHOWS(t, "Keys: 0 59 0 72 0 80 130 13 8 0 68 ");
  t.SendKey(Key::kEsc);
  rig::ExitStatus s = t.WaitExit();
  EXPECT_TRUE(s.exited && s.code == 0) << s.Describe();
  ExpectIntact(t);
}

TEST(TerminalDemo, TerminalIsGivenBackOnSignals) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    PtyTerminal t(Demo());
    ASSERT_TRUE(t.Started()) << t.Error();
    ASSERT_SHOWS(t, "Lima");
    t.Signal(sig);
    rig::ExitStatus s = t.WaitExit();
    ASSERT_TRUE(s.ended);
    EXPECT_FALSE(s.exited) << s.Describe();
    EXPECT_EQ(s.signal, sig) << s.Describe();
    ExpectIntact(t);
  }
}

TEST(TerminalDemo, TerminalIsGivenBackOnACrash) {
  PtyTerminal t(Demo({"--crash"}));
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_SHOWS(t, "Lima");
  t.SendKey(Key::kEsc);
  rig::ExitStatus s = t.WaitExit();
  EXPECT_EQ(s.signal, SIGSEGV) << s.Describe();
  ExpectIntact(t);
}

TEST(TerminalDemo, RunTimeErrorIsReportedOnTheNormalScreen) {
  PtyTerminal t(Demo({"--error"}));
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_SHOWS(t, "Lima");
  t.SendKey(Key::kEsc);
  rig::ExitStatus s = t.WaitExit();
  EXPECT_TRUE(s.exited && s.code == 2) << s.Describe();
  EXPECT_TRUE(t.HasText("Runtime error 2 at Reset demo.dat.")) << t.Dump();
  EXPECT_FALSE(t.HasText("Lima")) << t.Dump();
  ExpectIntact(t);
}

// A terminal that cannot place the cursor (a dumb or printing one) cannot
// show a screen: the program says so and ends instead of drawing blindly.
TEST(TerminalDemo, RefusesATerminalWithoutCursorAddressing) {
  for (const char* type : {"dumb"}) {
    SCOPED_TRACE(type);
    rig::ProgramOptions o = Demo();
    o.term = type;
    PtyTerminal t(o);
    ASSERT_TRUE(t.Started()) << t.Error();
    rig::ExitStatus s = t.WaitExit();
    ASSERT_TRUE(s.exited) << s.Describe() << "\n" << t.Dump();
    EXPECT_EQ(s.code, 1);
    EXPECT_TRUE(t.HasText("needs a terminal")) << t.Dump();
    EXPECT_FALSE(t.HasText("Lima")) << t.Dump();
  }
}

// Too small: the message says how to leave, and keys typed meanwhile are
// dropped (the highlight has not moved once the screen is back); keys act
// again afterwards.
TEST(TerminalDemo, SmallTerminalAsksToBeEnlargedDropsKeysAndRepaintsWhenItIs) {
  PtyTerminal t(Demo());
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_READY(t);
  t.Resize(20, 70);
  ASSERT_SHOWS(t, "Please enlarge the terminal to 80x24 (it is 70x20).");
  EXPECT_TRUE(t.WaitForTextAt(2, 1, "Ctrl-C ends the program")) << t.Dump();
  EXPECT_FALSE(t.HasText("Lima"));
  // Both keys are read under the message before the terminal grows.
  ASSERT_TRUE(t.SendAndWaitRead(KeyBytes(Key::kDown) + "\r")) << t.Dump();
  t.Resize(25, 80);
  ASSERT_TRUE(t.WaitUntil([&] { return !t.HasText("Please enlarge") && t.At(25, 43).utf8 == "U"; }))
      << t.Dump();
  ExpectCell(t, 7, 38, 'A', 15, 4);
  t.SendKey(Key::kDown);
  ASSERT_TRUE(t.WaitUntil([&] { return t.At(8, 39).bg == 4 && t.At(7, 38).bg == 7; })) << t.Dump();
  ExpectCell(t, 1, 1, 0xC9, 15, 1);
  ExpectCell(t, 8, 39, 'r', 15, 4);
  ExpectCell(t, 7, 38, 'A', 14, 7);
  t.SendKey(Key::kEsc);
  EXPECT_TRUE(t.WaitExit().exited);
  ExpectIntact(t);
}

TEST(TerminalDemo, HandsTheTerminalOverAndTakesItBack) {
  PtyTerminal t(Demo({"--child"}));
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_SHOWS(t, "Lima");
  t.SendKey(Key::kEnd);
  t.SendKey(Key::kEnter);
  ASSERT_SHOWS(t, "Child here. Press a key.");
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_FALSE(t.HasText("Lima"));
  t.Send("x");
  ASSERT_SHOWS(t, "Back from child, key 120");
  ASSERT_READY(t);
  EXPECT_TRUE(t.AltScreen());
  ExpectCell(t, 1, 1, 0xC9, 15, 1);
  ExpectCell(t, 18, 38, 'L', 15, 4);  // the whole screen is back
  t.SendKey(Key::kEsc);
  EXPECT_TRUE(t.WaitExit().exited);
  ExpectIntact(t);
}

// The scheduler's state of a process: 'S' while it sleeps in a wait, 'R'
// while it runs.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// A resize while the terminal is handed over is taken up when it comes back;
// meanwhile the wait for a key sleeps instead of spinning on the news.
TEST(TerminalDemo, ResizeWhileHandedOverLeavesTheKeyWaitAsleep) {
  PtyTerminal t(Demo({"--child"}));
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_SHOWS(t, "Lima");
  t.SendKey(Key::kEnd);
  t.SendKey(Key::kEnter);
  ASSERT_SHOWS(t, "Child here. Press a key.");
  t.Resize(24, 80);
  EXPECT_TRUE(t.WaitUntil([&] { return ProcessState(t.Pid()) == 'S'; }, 3000))
      << "state " << ProcessState(t.Pid());
  t.Resize(25, 80);
  t.Send("x");
  ASSERT_SHOWS(t, "Back from child, key 120");
  ASSERT_READY(t);
  t.SendKey(Key::kEsc);
  EXPECT_TRUE(t.WaitExit().exited);
  ExpectIntact(t);
}

// Stopped by Ctrl-Z, a program does not hear of a resize (the shell has the
// terminal then): it asks for the size again when it is continued.
TEST(TerminalDemo, AsksForTheSizeAgainWhenContinuedAfterAStop) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs a shell with job control";
  PtyTerminal t(rig::JobControlShell());
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_SHOWS(t, "job$ ");
  t.Send(std::string(BWQ_BIN_DIR) + "/tests/kitdemo\r");
  ASSERT_READY(t);
  t.Send("\x1a");  // Ctrl-Z
  ASSERT_SHOWS(t, "Stopped");
  t.Resize(20, 70);
  t.Send("fg\r");
  ASSERT_SHOWS(t, "Please enlarge the terminal to 80x24");
  t.Resize(25, 80);
  ASSERT_READY(t);
  t.SendKey(Key::kEsc);
  ASSERT_SHOWS(t, "job$ ");
  t.Send("exit\r");
  EXPECT_TRUE(t.WaitExit().exited);
}

}  // namespace
}  // namespace bwq
