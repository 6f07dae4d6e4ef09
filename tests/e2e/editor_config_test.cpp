// The configuration editor on a real terminal: first run with the defaults,
// an edit cut to its field, the help window, and the end.
#include <gtest/gtest.h>

#include <string>

#include "common/records.h"
#include "tests/e2e/editor_e2e.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {
namespace {

using rig::Key;
using rig::PtyTerminal;

class EditorConfigTest : public EditorE2eTest {};

TEST_F(EditorConfigTest, FirstRunShowsTheDefaultsAndStoresAnEdit) {
  PtyTerminal term(Editor("quencfg"));
  ASSERT_TRUE(term.Started()) << term.Error();
  // The directory starts without a data file, so this message shows the editor took the path that
  // creates one. The values waited for next are therefore its defaults.
  ASSERT_TRUE(term.WaitForTextAt(kInsideTop, kInsideLeft, "Bwquen.Cfg Not Found Creating File..."))
      << term.Dump();
  ASSERT_TRUE(term.WaitForTextAt(kInsideTop + 8, kInsideLeft + 1, "<F> Path To Menu: c:\\bw"))
      << term.Dump();
  EXPECT_TRUE(term.WaitForText("<K> Bw Path: c:\\bw")) << term.Dump();
  EXPECT_TRUE(term.WaitForText("<N> Sysops Name: Joe Smith"));
  EXPECT_TRUE(term.WaitForText("║  Configuration Data For BWQUEN35   ║"));

  const std::string text30 = "abcdefghijklmnopqrstuvwxyz0123";
  term.Send("i" + text30 + "\r");
  // Thirty characters are typed and 25 kept, "a" to "y". The space after them matters: while the
  // typed answer still shows, "z" follows "y" and the text does not match.
  ASSERT_TRUE(term.WaitForText("<I> Msg Path: " + text30.substr(0, 25) + " ")) << term.Dump();
  EXPECT_TRUE(term.WaitUntil([&] { return !term.HasText(text30.substr(0, 26)); })) << term.Dump();

  term.SendKey(Key::kF1);
  ASSERT_TRUE(term.WaitForText("[ BWQuen35 Config Help Screen ]")) << term.Dump();
  term.Send(";");
  // The window has to be gone before Esc is sent, or Esc could go to the help window instead of
  // the editor.
  ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("Config Help Screen"); })) << term.Dump();

  term.SendKey(Key::kEsc);
  ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(term));

  Bytes file = ReadBytes("bwquen.CFG");
  // The copy below takes as many bytes as the file has, so a wrong size must stop the test here.
  ASSERT_EQ(file.size(), 228u);
  ConfigRecord stored;
  std::copy(file.begin(), file.end(), stored.bytes.begin());
  ConfigRecord expected = DefaultConfig();
  // All 30 characters go in, so the bytes match only if the setter cuts the path just as the
  // editor did.
  expected.SetMessagePath(text30);
  EXPECT_EQ(stored.bytes, expected.bytes);
}

}  // namespace
}  // namespace bwq::testing
