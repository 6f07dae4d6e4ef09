// The programs on each kind of terminal the back end serves, cell by cell
// against the same screens on xterm-256color, as that terminal can show
// them: the shell's main screen, a pull-down and a dialog, a resize, and the
// demo's screen, its pull-down and a hand-over and back; and the terminal
// intact after exit.
//
// A monochrome terminal makes the shell choose other attributes, so its
// screens are held against xterm-256color with NO_COLOR; the demo's
// attributes are the same either way, and show the monochrome way itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"
#include "tests/support/monochrome.h"

namespace bwq {
namespace {

namespace fs = std::filesystem;
using rig::Key;
using rig::PtyTerminal;

enum class Depth {
  kColours,  // the DOS colours (bright as bold where there are only 8)
  kMono,     // the monochrome adapter's way
  kSame,     // exactly as the reference shows it
};

struct TerminalType {
  const char* name;
  const char* term;
  bool no_color;
  Depth depth;
  bool alt_screen;    // the terminal has an alternate screen
  bool hides_cursor;  // ... and a way to hide the cursor
};

void PrintTo(const TerminalType& type, std::ostream* os) {
  *os << type.name;
}

const TerminalType kTypes[] = {
    {"xterm256", "xterm-256color", false, Depth::kColours, true, true},
    {"xterm", "xterm", false, Depth::kColours, true, true},
    {"linux", "linux", false, Depth::kColours, false, true},
    {"screen", "screen", false, Depth::kColours, true, true},
    {"vt100", "vt100", false, Depth::kMono, false, false},
    {"NO_COLOR", "xterm-256color", true, Depth::kMono, true, true},
};

// What a cell shown on xterm-256color (the DOS colours exactly) looks like on
// a terminal of the given depth; empty when cell shows it so.
std::string Mismatch(const rig::Cell& ref, const rig::Cell& cell, Depth depth) {
  std::string glyph = ref.utf8;
  int fg = ref.fg, bg = ref.bg;
  bool bold = false, reverse = false, underline = false, blink = ref.blink;
  if (depth == Depth::kMono) {
    // The monochrome way (tests/support/monochrome.h); no colours.
    const testing::MonoLook look =
        testing::MonoLookOf(static_cast<uint8_t>(((ref.bg & 7) << 4) | (ref.fg & 15)));
    bold = look.bold;
    reverse = look.reverse;
    underline = look.underline;
    if (look.blank) {
      glyph = " ";
      blink = false;
    }
    fg = bold ? 15 : 7;
    bg = 0;
  }
  if (depth == Depth::kSame) {
    bold = ref.bold;
    reverse = ref.reverse;
    underline = ref.underline;
  }
  std::string problems;
  if (cell.utf8 != glyph) problems += " glyph " + cell.utf8 + " not " + glyph;
  if (cell.fg != fg || cell.bg != bg) {
    problems += " colours " + std::to_string(cell.fg) + "/" + std::to_string(cell.bg) + " not " +
                std::to_string(fg) + "/" + std::to_string(bg);
  }
  if (depth == Depth::kMono && !cell.default_bg) problems += " a background was sent";
  if (depth != Depth::kMono && cell.default_bg != ref.default_bg) problems += " background";
  if (depth != Depth::kColours && cell.bold != bold) problems += " bold";
  if (cell.reverse != reverse) problems += " reverse";
  if (cell.underline != underline) problems += " underline";
  if (cell.blink != blink) problems += " blink";
  return problems;
}

bool IsDigit(const std::string& glyph) {
  return glyph.size() == 1 && std::isdigit(static_cast<unsigned char>(glyph[0]));
}

// Every cell of term against ref, on the rows both have (a terminal one row
// short shows rows 1-24 of the screens compared here); the running clock
// may differ in its digits. Empty when they agree.
std::string ScreenMismatch(const PtyTerminal& ref, const PtyTerminal& term, Depth depth) {
  std::string problems;
  for (int r = 1; r <= std::min({25, ref.Rows(), term.Rows()}); ++r) {
    for (int c = 1; c <= 80; ++c) {
      rig::Cell a = ref.At(r, c);
      rig::Cell b = term.At(r, c);
      if (IsDigit(a.utf8) && IsDigit(b.utf8)) b.utf8 = a.utf8;
      std::string m = Mismatch(a, b, depth);
      if (!m.empty() && problems.size() < 2000) {
        problems += "(" + std::to_string(r) + "," + std::to_string(c) + ")" + m + "\n";
      }
    }
  }
  return problems;
}

class TerminalTypesTest : public testing::ShellBoardTest,
                          public ::testing::WithParamInterface<TerminalType> {
 protected:
  void SetUp() override {
    ShellBoardTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directory(dir_ / "BBS");
    testing::WriteAll(dir_ / "Bwquen.Mnu", testing::RecordBytes(DefaultMenuItem(), 15));
    ConfigRecord config = DefaultConfig();
    config.SetMenuPath("B:\\");
    config.SetBbsPath("B:\\BBS");
    testing::WriteAll(dir_ / "BWQuen.CFG", testing::RecordBytes(config));
  }

  rig::ProgramOptions OnType(rig::ProgramOptions o) const {
    o.term = GetParam().term;
    o.no_color = GetParam().no_color;
    return o;
  }

  // Waits for both terminals to show what the step produces, then for term
  // to agree with ref cell by cell (either may still be reading the update).
  void ExpectSame(PtyTerminal& ref, PtyTerminal& term, Depth depth,
                  const std::function<bool(const PtyTerminal&)>& shown) {
    ASSERT_TRUE(ref.WaitUntil([&] { return shown(ref); })) << ref.Dump();
    ASSERT_TRUE(term.WaitUntil([&] { return shown(term); })) << term.Dump();
    // Both are read in turns until they agree, within the rig's bound for
    // any wait: on a loaded machine either program may be slow to finish
    // writing its update.
    auto agree = [&] { return ScreenMismatch(ref, term, depth).empty(); };
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(rig::kDefaultTimeoutMs);
    while (!agree() && std::chrono::steady_clock::now() < deadline) {
      ref.WaitUntil(agree, 20);
      term.WaitUntil(agree, 20);
    }
    EXPECT_EQ(ScreenMismatch(ref, term, depth), "") << "reference:\n"
                                                    << ref.Dump() << "terminal:\n"
                                                    << term.Dump();
    EXPECT_EQ(term.CursorVisible(), ref.CursorVisible() || !GetParam().hides_cursor) << term.Dump();
    if (ref.CursorVisible()) {
      EXPECT_EQ(term.CursorRow(), ref.CursorRow());
      EXPECT_EQ(term.CursorCol(), ref.CursorCol());
    }
  }
};

TEST_P(TerminalTypesTest, ShellScreensAsTheTerminalShowsThem) {
  const bool mono = GetParam().depth == Depth::kMono;
  const Depth depth = mono ? Depth::kSame : Depth::kColours;
  rig::ProgramOptions reference = Program();
  reference.term = "xterm-256color";
  reference.no_color = mono;
  PtyTerminal ref(reference);
  PtyTerminal term(OnType(Program()));
  ASSERT_TRUE(ref.Started()) << ref.Error();
  ASSERT_TRUE(term.Started()) << term.Error();
  // The main screen, then the "DOS Utils" pull-down, then its first dialog
  // with the cursor at the answer.
  ASSERT_NO_FATAL_FAILURE(ExpectSame(ref, term, depth, [](const PtyTerminal& t) {
    return t.Row(25).find("Use <Arrow> keys") != std::string::npos &&
           t.Row(19).find("This Version For:") != std::string::npos;
  }));
  EXPECT_EQ(term.AltScreen(), GetParam().alt_screen);
  for (PtyTerminal* t : {&ref, &term}) t->Send("d");
  auto dialog = [](const PtyTerminal& t) { return t.HasText(" Enter Drive To Check:"); };
  ASSERT_NO_FATAL_FAILURE(ExpectSame(ref, term, depth, [](const PtyTerminal& t) {
    return t.HasText("< Utilities Menu >") &&
           t.HasText("Menu of Dos Utilities Built into BWQuen 3.50");
  }));
  for (PtyTerminal* t : {&ref, &term}) t->SendKey(Key::kEnter);
  ASSERT_NO_FATAL_FAILURE(ExpectSame(ref, term, depth, dialog));

  // Too small, then large enough again: the dialog comes back whole.
  term.Resize(20, 70);
  ASSERT_TRUE(term.WaitForText("Please enlarge the terminal to 80x24")) << term.Dump();
  term.Resize(25, 80);
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("Please enlarge"); })) << term.Dump();
  ASSERT_NO_FATAL_FAILURE(ExpectSame(ref, term, depth, dialog));
  // One row short: the dialog's rows 1-24, cell by cell, once it is
  // painted afresh at that size (a clear and every cell).
  const std::size_t before = term.BytesReceived();
  term.Resize(24, 80);
  ASSERT_TRUE(term.WaitUntil([&] { return term.BytesReceived() > before + 1000; })) << term.Dump();
  ASSERT_NO_FATAL_FAILURE(ExpectSame(ref, term, depth, dialog));

  for (PtyTerminal* t : {&ref, &term}) {
    t->Signal(SIGTERM);
    rig::ExitStatus s = t->WaitExit();
    EXPECT_TRUE(s.ended) << s.Describe();
  }
  EXPECT_EQ(term.TerminalProblems(), "") << term.Dump();
}

// The demo: its screen and pull-down against xterm-256color, then the
// terminal handed over to a child and taken back: the normal screen with the
// cursor while the child has it, then every cell as before.
TEST_P(TerminalTypesTest, DemoScreenPullDownAndHandOver) {
  rig::ProgramOptions o;
  o.argv = {std::string(BWQ_BIN_DIR) + "/tests/kitdemo", "--child"};
  PtyTerminal term(OnType(o));
  o.term = "xterm-256color";
  PtyTerminal ref(o);
  ASSERT_TRUE(ref.Started()) << ref.Error();
  ASSERT_TRUE(term.Started()) << term.Error();
  // The pull-down's highlight, in a blank of its bar (the items' first
  // letters are bright too): red behind the text in colour, bright and not
  // reversed in monochrome (where the other items are reversed).
  auto lit = [](const rig::Cell& c) {
    return c.bg == 4 || (!c.reverse && c.bg == 0 && c.fg == 15);
  };
  ASSERT_NO_FATAL_FAILURE(ExpectSame(ref, term, GetParam().depth, [&](const PtyTerminal& t) {
    return t.Row(25).find("BY") != std::string::npos && lit(t.At(7, 30)) && !lit(t.At(18, 30));
  }));
  // End takes the highlight from the first item (row 7) to the last (row
  // 18): both rows must show it so before the screen is kept.
  for (PtyTerminal* t : {&ref, &term}) t->SendKey(Key::kEnd);
  ASSERT_NO_FATAL_FAILURE(ExpectSame(ref, term, GetParam().depth, [&](const PtyTerminal& t) {
    return !lit(t.At(7, 30)) && lit(t.At(18, 30));
  }));
  std::vector<rig::Cell> before;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) before.push_back(term.At(r, c));
  }
  term.SendKey(Key::kEnter);
  ASSERT_TRUE(term.WaitForText("Child here. Press a key.")) << term.Dump();
  EXPECT_FALSE(term.AltScreen());
  EXPECT_TRUE(term.CursorVisible());
  if (GetParam().alt_screen) {
    EXPECT_FALSE(term.HasText("Lima")) << term.Dump();
  }
  term.Send("x");
  ASSERT_TRUE(term.WaitForText("Back from child, key 120")) << term.Dump();
  ASSERT_TRUE(term.WaitForTextAt(25, 40, "BY")) << term.Dump();
  EXPECT_EQ(term.AltScreen(), GetParam().alt_screen);
  // The repaint may still be on its way past the demo's report.
  auto problems = [&] {
    std::string found;
    for (int r = 1; r <= 25; ++r) {
      if (r == 24) continue;  // the demo's report
      for (int c = 1; c <= 80; ++c) {
        const rig::Cell& was = before[static_cast<std::size_t>((r - 1) * 80 + c - 1)];
        std::string m = Mismatch(was, term.At(r, c), Depth::kSame);
        if (!m.empty()) found += "(" + std::to_string(r) + "," + std::to_string(c) + ")" + m;
      }
    }
    return found;
  };
  term.WaitUntil([&] { return problems().empty(); }, 3000);
  EXPECT_EQ(problems(), "") << term.Dump();
  for (PtyTerminal* t : {&ref, &term}) t->SendKey(Key::kEsc);
  EXPECT_TRUE(ref.WaitExit().exited);
  EXPECT_TRUE(term.WaitExit().exited);
  EXPECT_EQ(term.TerminalProblems(), "") << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTypesTest, ::testing::ValuesIn(kTypes),
                         [](const auto& type) { return std::string(type.param.name); });

// Ctrl-Z gives the shell the terminal as it was (normal screen, cursor
// shown); continued, the program takes it again and repaints every cell.
TEST(TerminalStop, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs a shell with job control";
  PtyTerminal t(rig::JobControlShell());
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_TRUE(t.WaitForText("job$ ")) << t.Dump();
  t.Send(std::string(BWQ_BIN_DIR) + "/tests/kitdemo\r");
  ASSERT_TRUE(t.WaitForTextAt(25, 40, "BY*U")) << t.Dump();
  ASSERT_TRUE(t.AltScreen());
  // The demo's pull-down waits with mouse reporting on.
  ASSERT_TRUE(t.WaitUntil([&] { return t.Mouse() == PtyTerminal::MouseMode::kClick; }));
  t.Send("\x1a");  // Ctrl-Z
  ASSERT_TRUE(t.WaitForText("Stopped")) << t.Dump();
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_FALSE(t.MouseReporting());
  EXPECT_FALSE(t.HasText("Lima")) << t.Dump();
  t.Send("fg\r");
  ASSERT_TRUE(t.WaitForTextAt(25, 40, "BY*U")) << t.Dump();
  EXPECT_TRUE(t.AltScreen());
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_EQ(t.Mouse(), PtyTerminal::MouseMode::kClick);
  EXPECT_EQ(t.At(1, 1).utf8, "╔");
  EXPECT_EQ(t.At(7, 38).utf8, "A");
  t.SendKey(Key::kEsc);
  ASSERT_TRUE(t.WaitForText("job$ ")) << t.Dump();
  EXPECT_FALSE(t.AltScreen());
  EXPECT_FALSE(t.MouseReporting());
  t.Send("exit\r");
  EXPECT_TRUE(t.WaitExit().exited);
}

// Ctrl-Z while a key is read on the handed-over terminal: the program stops
// without taking the terminal, and continued, the read goes on key by key.
TEST(TerminalStop, CtrlZDuringTheHandedOverKeyRead) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs a shell with job control";
  PtyTerminal t(rig::JobControlShell());
  ASSERT_TRUE(t.Started()) << t.Error();
  ASSERT_TRUE(t.WaitForText("job$ ")) << t.Dump();
  t.Send(std::string(BWQ_BIN_DIR) + "/tests/kitdemo --child\r");
  ASSERT_TRUE(t.WaitForTextAt(25, 40, "BY*U")) << t.Dump();
  t.SendKey(Key::kEnd);
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText("Child here. Press a key.")) << t.Dump();
  t.Send("\x1a");  // Ctrl-Z
  ASSERT_TRUE(t.WaitForText("Stopped")) << t.Dump();
  t.Send("fg\r");
  ASSERT_TRUE(t.WaitUntil([&] { return !t.EchoAndCanonical(); })) << t.Dump();
  // Still handed over: nothing of the program's screen comes back yet.
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.HasText("Child here. Press a key.")) << t.Dump();
  t.Send("x");
  ASSERT_TRUE(t.WaitForText("Back from child, key 120")) << t.Dump();
  t.SendKey(Key::kEsc);
  ASSERT_TRUE(t.WaitForText("job$ ")) << t.Dump();
  t.Send("exit\r");
  EXPECT_TRUE(t.WaitExit().exited);
}

}  // namespace
}  // namespace bwq
