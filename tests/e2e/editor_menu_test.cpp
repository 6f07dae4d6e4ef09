// The menu editor on a real terminal: first run, editing, the full and help
// windows, and the end.
#include <gtest/gtest.h>

#include <string>

#include "common/records.h"
#include "tests/e2e/editor_e2e.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {
namespace {

using rig::Key;
using rig::PtyTerminal;

// Screen row and column of an inside position of the main window.
constexpr int Row(int inside_row) {
  // Inside positions count from 1, hence the minus 1: Row(1) is kInsideTop itself and Row(9) is
  // kInsideTop + 8.
  return kInsideTop + inside_row - 1;
}
constexpr int Col(int inside_col) {
  return kInsideLeft + inside_col - 1;
}

class EditorMenuTest : public EditorE2eTest {};

TEST_F(EditorMenuTest, FirstRunEditsAndEndsOnTheTerminal) {
  PtyTerminal term(Editor("quenmenu"));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitForTextAt(Row(1), Col(1), "Bwquen.Mnu Not Found Creating File..."))
      << term.Dump();
  ASSERT_TRUE(term.WaitForTextAt(Row(9), Col(2), "Menu Item : 1 of 15")) << term.Dump();
  EXPECT_TRUE(term.WaitForText("<A> Display Name: \" PcTools 6.0\"")) << term.Dump();
  EXPECT_TRUE(term.WaitForText("║   Change A Menu Item Of BWQuen  ║"));
  EXPECT_EQ(term.At(1, 1).utf8, "▓");

  const std::string name40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  term.Send("a" + name40 + "\r");
  // Of the 40 characters typed, 30 stay, "a" to "z" and then "0123". The closing quote right after
  // them shows that nothing longer is displayed.
  ASSERT_TRUE(term.WaitForText("<A> Display Name: \"" + name40.substr(0, 30) + "\""))
      << term.Dump();

  // Moving wraps at both ends: back from item 1 leads to 15, and forward from 15 leads to 1 again.
  term.Send("-");
  ASSERT_TRUE(term.WaitForText("Menu Item : 15 of 15")) << term.Dump();
  term.Send("+");
  ASSERT_TRUE(term.WaitForText("Menu Item : 1 of 15")) << term.Dump();

  // The new file already holds all 15 items, so adding is refused even after the answer Y.
  term.SendKey(Key::kF2);
  ASSERT_TRUE(term.WaitForText("Add Record Y/N: ")) << term.Dump();
  term.Send("Y\r");
  ASSERT_TRUE(term.WaitForText(" The Maximum Allowable Configurable Menu Items Is 15 "))
      << term.Dump();
  term.Send(" ");
  // Wait until the window is closed, so that F3 reaches the editor and is not taken as the key
  // that closes it.
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("DataBase Is Full"); })) << term.Dump();

  term.SendKey(Key::kF3);
  ASSERT_TRUE(term.WaitForText("Delete Which Item: ")) << term.Dump();
  term.Send("4\r");
  // Deleting moves the display to the item named and the count stays at 15: the record is
  // overwritten as inactive and the ones after it do not move up.
  ASSERT_TRUE(term.WaitForText("Menu Item : 4 of 15")) << term.Dump();
  EXPECT_TRUE(term.WaitForText("<A> Display Name: \"Item Inactive\"")) << term.Dump();

  term.SendKey(Key::kF1);
  ASSERT_TRUE(term.WaitForText("[ Ravolet Help Screen ]")) << term.Dump();
  EXPECT_TRUE(term.WaitForText("<<< Press Any Key To Continue >>>"));
  term.Send("x");
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("Ravolet"); })) << term.Dump();

  term.Send("q");
  ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(term));

  Bytes file = ReadBytes("bwquen.mnu");
  // Fifteen records of 147 bytes make 2205, so neither the refused add nor the delete changed the
  // file's length. The check also keeps the two copies below within the file.
  ASSERT_EQ(file.size(), 2205u);
  MenuItemRecord first, fourth, expected_fourth = DefaultMenuItem();
  std::copy_n(file.begin(), MenuItemRecord::kSize, first.bytes.begin());
  // Item 4 is the record at index 3, which starts at byte 3 * 147 = 441.
  std::copy_n(file.begin() + 3 * MenuItemRecord::kSize, MenuItemRecord::kSize,
              fourth.bytes.begin());
  EXPECT_EQ(first.DisplayName(), name40.substr(0, 30));
  // The deleted item was still a default one, so the same change made to a default record must
  // give the same bytes in every field.
  MakeInactive(expected_fourth);
  EXPECT_EQ(fourth.bytes, expected_fourth.bytes);
}

}  // namespace
}  // namespace bwq::testing
