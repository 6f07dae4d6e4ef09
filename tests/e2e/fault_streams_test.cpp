// What reaches the terminal and the started programs: the run-time error
// report shows a data file's bytes as glyphs, never as control sequences; a
// started program has the terminal as its standard streams however the
// shell's own were redirected; malformed drive mappings are named before
// the screen is taken.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>

#include "platform/cp437.h"
#include "tests/e2e/fault_fixture.h"

namespace bwq::testing {
namespace {

using rig::PtyTerminal;

bool ValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    auto length = DecodeUtf8(text, pos, cp);
    if (!length) return false;
    pos += *length;
  }
  return true;
}

class StreamsTest : public FaultTest {
 protected:
  // The shell started by sh with the redirections given.
  rig::ProgramOptions Redirected(const std::string& redirections) const {
    rig::ProgramOptions options = Program("bwquen35");
    const std::string shell = options.argv.front();
    options.argv = {"/bin/sh", "-c", "exec \"$0\" " + redirections, shell};
    return options;
  }
};

TEST_F(StreamsTest, RunTimeErrorReportShowsControlBytesOfADataFileAsGlyphs) {
  // A MenuPath that would set the clipboard and clear the screen, and a
  // code page 437 letter (ü).
  WriteDataFiles("\x1b]52;c;aGk=\x07\x1b[2J\x81");
  PtyTerminal term(Redirected("2>err.bin"));
  ASSERT_TRUE(term.Started()) << term.Error();
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.exited) << status.Describe();
  EXPECT_NE(status.code, 0);
  const std::string err = ReadAll(Home() / "err.bin");
  EXPECT_NE(err.find("Runtime error "), std::string::npos) << err;
  EXPECT_NE(err.find("\u2190]52;c;aGk=\u2022\u2190[2J\u00fc"), std::string::npos) << err;
  EXPECT_EQ(err.find_first_of("\x1b\x07"), std::string::npos) << err;
  EXPECT_TRUE(ValidUtf8(err)) << err;
  EXPECT_EQ(term.TerminalProblems(), "");
}

TEST_F(StreamsTest, StartedProgramGetsTheTerminalWhateverTheShellsStreams) {
  WriteDataFiles();
  Script('a',
         "tty > \"$0.tty\"\necho ON-THE-SCREEN\necho ALSO-ERRORS >&2\nread line\n"
         "echo \"$line\" > \"$0.line\"");
  PtyTerminal term(Redirected("</dev/null >out.txt 2>err.txt"));
  WaitForMainScreen(term);
  OpenYourPrgs(term);
  term.Send("a");
  ASSERT_TRUE(term.WaitUntil([&] {
    return term.HasText("ON-THE-SCREEN") && term.HasText("ALSO-ERRORS");
  })) << term.Dump();
  term.Send("typed\r");
  ASSERT_TRUE(term.WaitUntil([&] { return ReadAll(dir_ / "PROG" / "a.line") == "typed\n"; }))
      << term.Dump();
  // A terminal's name, not "not a tty".
  EXPECT_EQ(ReadAll(dir_ / "PROG" / "a.tty").rfind("/dev/", 0), 0u)
      << ReadAll(dir_ / "PROG" / "a.tty");
  EXPECT_EQ(ReadAll(Home() / "out.txt"), "");
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
  EXPECT_EQ(term.TerminalProblems(), "");
}

TEST_F(StreamsTest, MalformedDriveMappingIsNamedBeforeTheScreenIsTaken) {
  const std::string good = "B=" + dir_.string();
  struct Case {
    std::string drives;
    std::string expected;
  };
  const Case cases[] = {
      {"CC=/x", "BWQ_DRIVES: \"CC=/x\": \"CC\" is not a drive letter\n"},
      {good + ";C=", "BWQ_DRIVES: \"C=\": \"\" is not an absolute directory\n"},
      {"C:/srv;" + good, "BWQ_DRIVES: \"C:/srv\": not LETTER=/directory\n"},
      {good + ";;", "BWQ_DRIVES: \"\": an empty entry\nBWQ_DRIVES: \"\": an empty entry\n"},
      {"C=bw", "BWQ_DRIVES: \"C=bw\": \"bw\" is not an absolute directory\n"},
  };
  for (const char* program : {"bwquen35", "quenmenu", "quencfg"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + " " + c.drives);
      const std::string command = "cd '" + dir_.string() + "' && BWQ_DRIVES='" + c.drives +
                                  "' TERM=dumb '" + BWQ_PROGRAM_DIR + "/" + program +
                                  "' </dev/null >out 2>err";
      const int status = std::system(command.c_str());
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 78);
      EXPECT_EQ(ReadAll(dir_ / "err"), c.expected);
      EXPECT_EQ(ReadAll(dir_ / "out"), "");
    }
  }
  // Nothing else was touched: no data file was made.
  EXPECT_FALSE(fs::exists(dir_ / "BWQuen.CFG"));
  EXPECT_FALSE(fs::exists(dir_ / "Bwquen.Mnu"));
}

}  // namespace
}  // namespace bwq::testing
