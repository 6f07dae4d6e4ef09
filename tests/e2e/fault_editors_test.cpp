// Two editors on one data file keep each other's changes to other fields,
// and an edit of a data file that was removed or replaced meanwhile is
// said plainly and ends the editor with its exit code.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "tests/e2e/fault_fixture.h"

namespace bwq::testing {
namespace {

using rig::PtyTerminal;

template <class Record>
Record RecordAt(const std::string& bytes, std::size_t index) {
  Record r;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(index * Record::kSize), Record::kSize,
              r.bytes.begin());
  return r;
}

class EditorsTest : public FaultTest {
 protected:
  // An editor showing its record, ready for a command.
  void Start(PtyTerminal& term, std::string_view shown) {
    ASSERT_TRUE(term.Started()) << term.Error();
    ASSERT_TRUE(term.WaitForText(shown)) << term.Dump();
    ASSERT_TRUE(term.WaitForText("Command ==> ")) << term.Dump();
  }
  static void Quit(PtyTerminal& term) {
    term.Send("q");
    rig::ExitStatus status = term.WaitExit();
    EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << term.Dump();
    EXPECT_EQ(term.TerminalProblems(), "");
  }
};

TEST_F(EditorsTest, TwoMenuEditorsKeepEachOthersFields) {
  WriteDataFiles();
  PtyTerminal first(Program("quenmenu"));
  Start(first, "<A> Display Name: \"A-item\"");
  PtyTerminal second(Program("quenmenu"));
  Start(second, "<A> Display Name: \"A-item\"");
  // The second sets item 1's name, then the first (which still shows the
  // old name) its path.
  second.Send("aSecond's name\r");
  ASSERT_TRUE(second.WaitForText("<A> Display Name: \"Second's name\"")) << second.Dump();
  first.Send("bC:\\FIRST\r");
  ASSERT_TRUE(first.WaitForText("<B> File Path: C:\\FIRST")) << first.Dump();
  // The first shows the item as it is on the disk now.
  EXPECT_TRUE(first.WaitForText("<A> Display Name: \"Second's name\"")) << first.Dump();
  Quit(first);
  Quit(second);
  const auto item = RecordAt<MenuItemRecord>(ReadAll(dir_ / "BWQuen.Mnu"), 0);
  EXPECT_EQ(item.DisplayName(), "Second's name");
  EXPECT_EQ(item.FilePath(), "C:\\FIRST");
  EXPECT_EQ(item.FileName(), "a");
}

TEST_F(EditorsTest, TwoConfigEditorsKeepEachOthersFields) {
  WriteDataFiles();
  PtyTerminal first(Program("quencfg"));
  Start(first, "<N> Sysops Name: ");
  PtyTerminal second(Program("quencfg"));
  Start(second, "<N> Sysops Name: ");
  second.Send("nSomebody Else\r");
  ASSERT_TRUE(second.WaitForText("<N> Sysops Name: Somebody Else")) << second.Dump();
  first.Send("iC:\\MSGS\r");
  ASSERT_TRUE(first.WaitForText("<I> Msg Path: C:\\MSGS")) << first.Dump();
  EXPECT_TRUE(first.WaitForText("<N> Sysops Name: Somebody Else")) << first.Dump();
  Quit(first);
  Quit(second);
  const auto config = RecordAt<ConfigRecord>(ReadAll(dir_ / "BWQuen.CFG"), 0);
  EXPECT_EQ(config.SysopName(), "Somebody Else");
  EXPECT_EQ(config.MessagePath(), "C:\\MSGS");
  EXPECT_EQ(config.BbsPath(), "B:\\BBS");
}

// Pasted glyphs that code page 437 keeps at control positions (here ♪,
// which would be Enter, and ←, which would be Esc) are no keys: the answer
// goes on, and they are dropped from it.
TEST_F(EditorsTest, PastedControlPositionGlyphsAreNoKeys) {
  WriteDataFiles();
  PtyTerminal term(Program("quenmenu"));
  Start(term, "Menu Item : 1 of 15");
  term.Send("cMy \u266a S\u2190ong\r");
  ASSERT_TRUE(term.WaitForText("<C> File Name: My  Song")) << term.Dump();
  Quit(term);
  EXPECT_EQ(RecordAt<MenuItemRecord>(ReadAll(dir_ / "BWQuen.Mnu"), 0).FileName(), "My  Song");
}

struct GoneCase {
  const char* program;
  const char* file;
  const char* shown;  // on the screen once the editor is ready
  const char* edit;   // the keys of one edit
  bool replaced;      // else removed
  friend void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.program << (c.replaced ? " replaced" : " removed");
  }
};

class DataFileGoneTest : public EditorsTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(DataFileGoneTest, EditSaysSoAndEndsWithItsExitCode) {
  const GoneCase& c = GetParam();
  WriteDataFiles();
  PtyTerminal term(Program(c.program));
  Start(term, c.shown);
  const fs::path file = dir_ / c.file;
  std::string stand_in;
  if (c.replaced) {
    // Another program writes a new file and renames it over the name.
    stand_in = PatternBytes(fs::file_size(file), 11);
    WriteAll(dir_ / "new.tmp", stand_in);
    fs::rename(dir_ / "new.tmp", file);
  } else {
    fs::remove(file);
  }
  term.Send(c.edit);
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.exited) << status.Describe() << term.Dump();
  EXPECT_EQ(status.code, 74) << term.Dump();
  const std::string said =
      std::string(c.file) + " was " + (c.replaced ? "replaced" : "removed") + " while being edited";
  EXPECT_TRUE(term.HasText(said)) << term.Dump();
  EXPECT_EQ(term.TerminalProblems(), "");
  // Nothing was written: the stand-in is as it was, no file came back.
  if (c.replaced) {
    EXPECT_EQ(ReadAll(file), stand_in);
  } else {
    EXPECT_FALSE(fs::exists(file));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Editors, DataFileGoneTest,
    ::testing::Values(GoneCase{"quenmenu", "BWQuen.Mnu", "Menu Item : 1 of 15", "aNew name\r",
                               false},
                      GoneCase{"quenmenu", "BWQuen.Mnu", "Menu Item : 1 of 15", "ey\r", true},
                      GoneCase{"quencfg", "BWQuen.CFG", "<N> Sysops Name: ", "nNew Sysop\r", false},
                      GoneCase{"quencfg", "BWQuen.CFG", "<N> Sysops Name: ", "nNew Sysop\r", true}),
    [](const auto& param_info) {
      return std::string(param_info.param.program) +
             (param_info.param.replaced ? "_replaced" : "_removed");
    });

}  // namespace
}  // namespace bwq::testing
