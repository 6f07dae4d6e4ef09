// Every selection the programs mark by colour alone stands out on a
// monochrome terminal too (NO_COLOR, a terminal without colours): the
// selected cells against their neighbours, read back through the terminal
// emulator, are reversed or underlined where the neighbours are not.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <utility>

#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"
#include "tests/support/param_name.h"

namespace bwq {
namespace {

using rig::Key;
using rig::PtyTerminal;

struct Mono {
  const char* name;
  const char* term;
  bool no_color;
};

void PrintTo(const Mono& m, std::ostream* os) {
  *os << m.name;
}

std::string Look(const rig::Cell& c) {
  return std::string(c.bold ? "bold " : "") + (c.reverse ? "reverse " : "") +
         (c.underline ? "underline " : "") + (c.default_bg ? "" : "coloured");
}

class MonochromeSelectionTest : public testing::ShellBoardTest,
                                public ::testing::WithParamInterface<Mono> {
 protected:
  void SetUp() override {
    ShellBoardTest::SetUp();
    if (HasFatalFailure()) return;
    WriteDriveBBoard();
  }

  rig::ProgramOptions Options() const {
    rig::ProgramOptions o = Program();
    o.term = GetParam().term;
    o.no_color = GetParam().no_color;
    return o;
  }

  // The cell of the selection at (row, col) against its neighbour's: both
  // shown without colours, and (once the screen has come) the selection
  // reversed or underlined where its neighbour is not; a difference in
  // bold alone is too weak to find one's place by.
  static void ExpectDistinct(PtyTerminal& t, const char* what, std::pair<int, int> selected,
                             std::pair<int, int> neighbour) {
    SCOPED_TRACE(what);
    ASSERT_GT(selected.first, 0) << t.Dump();
    ASSERT_GT(neighbour.first, 0) << t.Dump();
    auto distinct = [&] {
      const rig::Cell a = t.At(selected.first, selected.second);
      const rig::Cell b = t.At(neighbour.first, neighbour.second);
      return (a.reverse && !b.reverse) || (a.underline && !b.underline);
    };
    const bool told_apart = t.WaitUntil(distinct, 3000);
    const rig::Cell a = t.At(selected.first, selected.second);
    const rig::Cell b = t.At(neighbour.first, neighbour.second);
    EXPECT_TRUE(told_apart) << "selected " << Look(a) << ", neighbour " << Look(b) << "\n"
                            << t.Dump();
    EXPECT_TRUE(a.default_bg && b.default_bg) << Look(a) << " / " << Look(b);
  }
  // The same for the second character of two texts on the screen.
  static void ExpectDistinct(PtyTerminal& t, const char* what, std::string_view selected,
                             std::string_view neighbour, int offset = 1) {
    auto [sr, sc] = t.Find(selected);
    auto [nr, nc] = t.Find(neighbour);
    ExpectDistinct(t, what, {sr, sc + offset}, {nr, nc + offset});
  }
};

TEST_P(MonochromeSelectionTest, EverySelectionStandsOut) {
  WriteUsers({"Ann Archer", "Bob Baker", "Cy Carver"});
  std::string log;
  for (int i = 1; i <= 30; ++i) log += "caller " + std::to_string(i) + " came\r\n";
  testing::WriteAll(dir_ / "WORK" / "callers.log", log);
  testing::WriteAll(dir_ / "WORK" / "other.log", "x\r\n");

  PtyTerminal t(Options());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(t));
  ExpectDistinct(t, "the bar", "BW Views", "Run BW Prgs");

  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText("Menu of the Brinwold Data Files You can View/Change")) << t.Dump();
  ExpectDistinct(t, "a pull-down", "View/Chg Users", "File Areas");

  t.Send("v");
  ASSERT_TRUE(t.WaitForText("3  Cy Carver")) << t.Dump();
  ExpectDistinct(t, "the record list", "Ann Archer", "Bob Baker");
  t.SendKey(Key::kDown);
  ExpectDistinct(t, "the record list, moved", "Bob Baker", "Cy Carver");
  t.SendKey(Key::kEsc);
  ASSERT_TRUE(t.WaitForText("Menu of the Brinwold Data Files You can View/Change")) << t.Dump();
  t.SendKey(Key::kEsc);
  ASSERT_TRUE(t.WaitUntil([&] { return !t.HasText("< Brinwold Views >"); })) << t.Dump();

  // The viewer's search match.
  t.Send("b");
  ASSERT_TRUE(t.WaitForText("Menu of Brinwold Logs You Can View/Print")) << t.Dump();
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText(" 100% ")) << t.Dump();
  t.SendKey(Key::kHome);
  ASSERT_TRUE(t.WaitForText(" Line 1 ")) << t.Dump();
  t.Send("/");
  ASSERT_TRUE(t.WaitForText("Find:")) << t.Dump();
  t.Send("r 7 c\r");
  ASSERT_TRUE(t.WaitUntil([&] { return !t.HasText("Find:"); })) << t.Dump();
  ExpectDistinct(t, "a search match", "caller 7 came", "caller 8 came", 5);

  // The file picker, for a log that is not there.
  t.SendKey(Key::kEsc);
  ASSERT_TRUE(t.WaitForText("Menu of Brinwold Logs You Can View/Print")) << t.Dump();
  t.SendKey(Key::kDown);
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText("Enter: open it   F2: always this file   Esc: back")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("other.log")) << t.Dump();
  // The first of the list (row 4) selected, the next under it.
  ExpectDistinct(t, "the picker", {4, 3}, {5, 3});
  t.SendKey(Key::kDown);
  ExpectDistinct(t, "the picker, moved", {5, 3}, {6, 3});
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.WaitExit().ended);
}

const Mono kMonos[] = {
    {"NO_COLOR", "xterm-256color", true},
    {"vt100", "vt100", false},
};

INSTANTIATE_TEST_SUITE_P(Terminals, MonochromeSelectionTest, ::testing::ValuesIn(kMonos),
                         [](const ::testing::TestParamInfo<Mono>& p) {
                           return testing::ParamName(p.index, p.param.name);
                         });

}  // namespace
}  // namespace bwq
