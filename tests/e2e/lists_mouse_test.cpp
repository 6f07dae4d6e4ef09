// The mouse beyond the menus, on a real terminal: the viewer's wheel scrolls
// three lines a step; in a record list and the file picker a click selects
// a row, a click on the selected row opens it, and the wheel moves the
// selection, and a click on a key of the window's hint is that key;
// reporting is off in the form (the terminal's own selecting and wheel work
// there) and on again in the list. On 80x24 the clicks land on the screen
// rows shown.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"

namespace bwq {
namespace {

using rig::Key;
using rig::PtyTerminal;
using MouseMode = PtyTerminal::MouseMode;

class ListsMouseTest : public testing::ShellBoardTest {
 protected:
  void SetUp() override {
    ShellBoardTest::SetUp();
    if (HasFatalFailure()) return;
    WriteDriveBBoard();
  }

  static void WaitForMenus(PtyTerminal& t) {
    ASSERT_TRUE(t.Started()) << t.Error();
    ASSERT_TRUE(t.WaitForText(" Menu Time:")) << t.Dump();
    ASSERT_TRUE(t.WaitUntil([&] { return t.Mouse() == MouseMode::kClick; })) << t.Dump();
  }

  // The row where text stands is drawn as the selection: the window's
  // colours swapped, blue on cyan in the users list (light cyan on blue),
  // black on brown in the picker (yellow on black).
  static bool Selected(const PtyTerminal& t, std::string_view text) {
    auto [r, c] = t.Find(text);
    return r > 0 && (t.At(r, c).bg == 3 || t.At(r, c).bg == 6);
  }
};

TEST_F(ListsMouseTest, TheViewersWheelScrollsThreeLinesAStep) {
  std::string log;
  for (int i = 1; i <= 40; ++i) log += "caller " + std::to_string(i) + "\r\n";
  testing::WriteAll(dir_ / "WORK" / "callers.log", log);
  PtyTerminal t(Program());
  ASSERT_NO_FATAL_FAILURE(WaitForMenus(t));
  t.Send("b");
  ASSERT_TRUE(t.WaitForText("Menu of Brinwold Logs You Can View/Print")) << t.Dump();
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText(" 100% ")) << t.Dump();
  ASSERT_EQ(t.Text(2, 2, 9), "caller 18");
  ASSERT_TRUE(t.WaitUntil([&] { return t.Mouse() == MouseMode::kClick; })) << t.Dump();
  ASSERT_NE(t.Wheel(10, 20, true), "");
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text(2, 2, 9) == "caller 15"; })) << t.Dump();
  t.Wheel(10, 20, true);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text(2, 2, 9) == "caller 12"; })) << t.Dump();
  t.Wheel(10, 20, false);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text(2, 2, 9) == "caller 15"; })) << t.Dump();
  // A click does nothing here.
  t.Click(10, 20);
  t.SendKey(Key::kDown);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text(2, 2, 9) == "caller 16"; })) << t.Dump();
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.WaitExit().ended);
}

TEST_F(ListsMouseTest, ARecordListTakesClicksAndTheWheelAndTheFormLeavesTheMouseAlone) {
  WriteUsers({"Ann Archer", "Bob Baker", "Cy Carver"});
  rig::ProgramOptions o = Program();
  o.rows = 24;
  PtyTerminal t(o);
  ASSERT_NO_FATAL_FAILURE(WaitForMenus(t));
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText("< Brinwold Views >")) << t.Dump();
  t.Send("v");
  ASSERT_TRUE(t.WaitForText("3  Cy Carver")) << t.Dump();
  ASSERT_TRUE(t.WaitUntil([&] { return Selected(t, "Ann Archer"); })) << t.Dump();
  ASSERT_TRUE(t.WaitUntil([&] { return t.Mouse() == MouseMode::kClick; })) << t.Dump();
  auto [row, col] = t.Find("Cy Carver");
  t.Click(row, col);
  ASSERT_TRUE(t.WaitUntil([&] { return Selected(t, "Cy Carver") && !Selected(t, "Ann Archer"); }))
      << t.Dump();
  t.Wheel(row, col, true);
  ASSERT_TRUE(t.WaitUntil([&] { return Selected(t, "Bob Baker") && !Selected(t, "Cy Carver"); }))
      << t.Dump();
  // A click on the selected row opens it; the form leaves the mouse to the
  // terminal.
  auto [bob_row, bob_col] = t.Find("Bob Baker");
  t.Click(bob_row, bob_col);
  ASSERT_TRUE(t.WaitForText(" Record 2 of 3")) << t.Dump();
  ASSERT_TRUE(t.WaitUntil([&] { return t.Mouse() == MouseMode::kNone; })) << t.Dump();
  t.SendKey(Key::kEsc);
  ASSERT_TRUE(t.WaitForText("3  Cy Carver")) << t.Dump();
  ASSERT_TRUE(t.WaitUntil([&] { return t.Mouse() == MouseMode::kClick; })) << t.Dump();
  // A click on a key of the window's hint acts as that key.
  auto [hint_row, hint_col] = t.Find("<F1> Help");
  ASSERT_GT(hint_row, 0) << t.Dump();
  t.Click(hint_row, hint_col + 6);
  ASSERT_TRUE(t.WaitForText("Enter      opens the record's form")) << t.Dump();
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.WaitExit().ended);
}

// On 80x24 the picker's full-screen window shows rows 2-25: a click on the
// terminal's row lands on the screen's row under it.
TEST_F(ListsMouseTest, ThePickerTakesClicksAndTheWheelOn80x24) {
  testing::WriteAll(dir_ / "WORK" / "first.log", "from the first\r\n");
  testing::WriteAll(dir_ / "WORK" / "second.log", "from the second\r\n");
  rig::ProgramOptions o = Program();
  o.rows = 24;
  PtyTerminal t(o);
  ASSERT_NO_FATAL_FAILURE(WaitForMenus(t));
  t.Send("b");
  ASSERT_TRUE(t.WaitForText("Menu of Brinwold Logs You Can View/Print")) << t.Dump();
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText("Enter: open it   F2: always this file   Esc: back")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("second.log")) << t.Dump();
  ASSERT_TRUE(t.WaitUntil([&] { return t.Mouse() == MouseMode::kClick; })) << t.Dump();
  // Whichever is listed first is selected: click the other, then the wheel
  // back and forth, then a click on the selected one opens it.
  auto [first_row, first_col] = t.Find("first.log");
  auto [second_row, second_col] = t.Find("second.log");
  const bool first_on_top = first_row < second_row;
  const char* lower = first_on_top ? "second.log" : "first.log";
  const char* upper = first_on_top ? "first.log" : "second.log";
  auto [lower_row, lower_col] = t.Find(lower);
  ASSERT_TRUE(t.WaitUntil([&] { return Selected(t, upper); })) << t.Dump();
  t.Click(lower_row, lower_col);
  ASSERT_TRUE(t.WaitUntil([&] { return Selected(t, lower) && !Selected(t, upper); })) << t.Dump();
  t.Wheel(lower_row, lower_col, true);
  ASSERT_TRUE(t.WaitUntil([&] { return Selected(t, upper) && !Selected(t, lower); })) << t.Dump();
  t.Wheel(lower_row, lower_col, false);
  ASSERT_TRUE(t.WaitUntil([&] { return Selected(t, lower); })) << t.Dump();
  t.Click(lower_row, lower_col);
  const std::string opened = first_on_top ? "from the second" : "from the first";
  ASSERT_TRUE(t.WaitForText(opened)) << t.Dump();
  (void)first_col;
  (void)second_col;
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.WaitExit().ended);
}

}  // namespace
}  // namespace bwq
