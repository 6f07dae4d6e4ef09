// One edit of the users file through "View/Chg Users" on a real terminal:
// the layout from BWQuen.ini, the list, the form, the changed field's bytes
// and nothing else written, and the menu screen given back.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "common/records.h"
#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {
namespace {

class ViewsEditorE2eTest : public ShellBoardTest {
 protected:
  ViewsEditorE2eTest() : ShellBoardTest('C', "bw") {}
};

// A 40-byte user: name (string, 31 bytes), uploads (uint16), the rest filler.
std::string User(const std::string& name, uint8_t uploads) {
  std::string r(40, '\xEE');
  SetShortString(reinterpret_cast<uint8_t*>(r.data()), 0, 30, name);
  r[31] = static_cast<char>(uploads);
  r[32] = 0;
  return r;
}

TEST_F(ViewsEditorE2eTest, AChangeInTheFormWritesOnlyThatField) {
  WriteDriveCBoard(
      "[users]\nfile = USERS.BBS\nrecord = 40\nkey = Name\n"
      "field = Name, string, 0, 31\nfield = Uploads, uint16, 31\n");
  const std::string users = User("Ann Archer", 10) + User("Bob Baker", 1) + User("Cy Carver", 0);
  WriteAll(dir_ / "work" / "users.bbs", users);

  rig::PtyTerminal term(Program());
  ASSERT_NO_FATAL_FAILURE(WaitForMainScreen(term));
  term.SendKey(rig::Key::kEnter);  // "BW Views"
  ASSERT_TRUE(term.WaitForText("Menu of the Brinwold Data Files You can View/Change"))
      << term.Dump();
  const std::string menu_row = term.Row(10);
  term.Send("v");
  ASSERT_TRUE(term.WaitForText(" USERS.BBS: 3 records")) << term.Dump();
  ASSERT_TRUE(term.WaitForText("3  Cy Carver")) << term.Dump();
  term.SendKey(rig::Key::kDown);
  term.SendKey(rig::Key::kEnter);
  ASSERT_TRUE(term.WaitForText(" Record 2 of 3")) << term.Dump();
  ASSERT_TRUE(term.WaitForText("<B> Uploads: 1")) << term.Dump();
  term.Send("b");
  ASSERT_TRUE(term.WaitForText("Command ==> Uploads:")) << term.Dump();
  term.Send("513\r");
  ASSERT_TRUE(term.WaitForText("<B> Uploads: 513")) << term.Dump();

  std::string expected = users;
  expected[40 + 31] = 1;
  expected[40 + 32] = 2;
  EXPECT_EQ(ReadAll(dir_ / "work" / "users.bbs"), expected);

  term.SendKey(rig::Key::kEsc);
  ASSERT_TRUE(term.WaitForText("2  Bob Baker")) << term.Dump();
  term.SendKey(rig::Key::kEsc);
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("USERS.BBS"); })) << term.Dump();
  ASSERT_TRUE(term.WaitUntil([&] { return term.Row(10) == menu_row; })) << term.Dump();
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
}

}  // namespace
}  // namespace bwq::testing
