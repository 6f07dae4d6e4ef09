// Files and directories that go away under a running program: a data file
// emptied by someone else, and the shell's home directory removed. Each
// ends the program with the run-time error report on the normal screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/e2e/fault_fixture.h"

namespace bwq::testing {
namespace {

using rig::Key;
using rig::PtyTerminal;

class LostFileTest : public FaultTest {
 protected:
  void ExpectFatalEnd(PtyTerminal& term, int code) {
    rig::ExitStatus status = term.WaitExit();
    ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
    EXPECT_EQ(status.code, code) << term.Dump();
    EXPECT_TRUE(term.HasText("Runtime error " + std::to_string(code) + " at ")) << term.Dump();
    EXPECT_EQ(term.TerminalProblems(), "");
  }
};

struct EmptiedCase {
  const char* program;
  const char* file;     // emptied while the program waits
  const char* waiting;  // shown while it waits
  const char* keys;     // then typed
  friend void PrintTo(const EmptiedCase& c, std::ostream* os) { *os << c.program; }
};

class EmptiedDataFileTest : public LostFileTest,
                            public ::testing::WithParamInterface<EmptiedCase> {};

TEST_P(EmptiedDataFileTest, NextReadEndsWithErrorHundred) {
  const EmptiedCase& c = GetParam();
  WriteDataFiles();
  Script('a', "exit 0");
  const std::string other_file = std::string(c.file) == "BWQuen.Mnu" ? "BWQuen.CFG" : "BWQuen.Mnu";
  const std::string other = ReadAll(dir_ / other_file);
  PtyTerminal term(Program(c.program));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitForText(c.waiting)) << term.Dump();
  ASSERT_EQ(truncate((dir_ / c.file).c_str(), 0), 0);
  term.Send(c.keys);
  ExpectFatalEnd(term, 100);
  EXPECT_EQ(ReadAll(dir_ / c.file), "");
  EXPECT_EQ(ReadAll(dir_ / other_file), other);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, EmptiedDataFileTest,
    ::testing::Values(EmptiedCase{"quenmenu", "BWQuen.Mnu", "Menu Item : 1 of 15", "+"},
                      // "+" does nothing there but start the next pass
                      EmptiedCase{"quencfg", "BWQuen.CFG", "<N> Sysops Name: ", "+"},
                      // the entry's record is read again before it runs
                      EmptiedCase{"bwquen35", "BWQuen.Mnu", "Use <Arrow> keys", "ra"}));

// The shell's home directory removed while the main bar waits; what runs
// next changes back to it when it ends.
struct HomeGoneCase {
  const char* name;
  std::function<void(PtyTerminal&)> act;
  bool runs_program;  // the program ran before the way back failed
  friend void PrintTo(const HomeGoneCase& c, std::ostream* os) { *os << c.name; }
};

class HomeDirectoryGoneTest : public LostFileTest,
                              public ::testing::WithParamInterface<HomeGoneCase> {};

TEST_P(HomeDirectoryGoneTest, EndsWithErrorThreeAndTheTerminalBack) {
  // The data files stay where the shell was started; its home is elsewhere.
  WriteDataFiles("B:\\HOME");
  fs::create_directory(dir_ / "HOME");
  Script('a', "echo ran > \"$0.ran\"");
  const std::string menu = ReadAll(dir_ / "BWQuen.Mnu");
  const std::string config = ReadAll(dir_ / "BWQuen.CFG");
  PtyTerminal term(Program("bwquen35"));
  WaitForMainScreen(term);
  ASSERT_TRUE(fs::remove(dir_ / "HOME"));
  GetParam().act(term);
  ExpectFatalEnd(term, 3);
  EXPECT_FALSE(term.AltScreen());
  EXPECT_EQ(fs::exists(dir_ / "PROG" / "a.ran"), GetParam().runs_program);
  EXPECT_EQ(ReadAll(dir_ / "BWQuen.Mnu"), menu);
  EXPECT_EQ(ReadAll(dir_ / "BWQuen.CFG"), config);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, HomeDirectoryGoneTest,
    ::testing::Values(HomeGoneCase{"free_space",
                                   [](PtyTerminal& term) {
                                     term.Send("d");
                                     ASSERT_TRUE(term.WaitForText("< Utilities Menu >"))
                                         << term.Dump();
                                     term.SendKey(Key::kEnter);
                                     ASSERT_TRUE(term.WaitForText(" Enter Drive To Check:"))
                                         << term.Dump();
                                     term.Send("0\r");
                                     ASSERT_TRUE(term.WaitForText("Another Drive...>"))
                                         << term.Dump();
                                     term.Send("q\r");
                                   },
                                   false},
                      HomeGoneCase{"user_program",
                                   [](PtyTerminal& term) {
                                     term.Send("r");
                                     ASSERT_TRUE(term.WaitForText("A-item")) << term.Dump();
                                     term.Send("a");
                                   },
                                   true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace bwq::testing
