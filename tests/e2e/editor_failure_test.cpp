// How both editors end on a data file they cannot use: the run-time error of
// a file too short for its first record, and the one-line report of a file
// that exists but may not be opened, which is left as it was.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/editor_e2e.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {
namespace {

struct FailureCase {
  std::string program;  // below the build directory
  std::string file;     // as found in the directory
  std::size_t size;
  bool locked;  // writable but not readable, for its owner too
  int code;
  std::string shown;
  friend void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.program << " " << c.file << " " << c.size << (c.locked ? " locked" : "");
  }
};

class EditorFailureTest : public EditorE2eTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EditorFailureTest, EndsWithTheReportAndExitCode) {
  const FailureCase& c = GetParam();
  const Bytes content = Pattern(c.size, 3);
  WriteBytes(c.file, content);
  rig::ProgramOptions options = Editor(c.program);
  if (c.locked) {
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      if (!rig::CanWithholdCapability(cap)) {
        GTEST_SKIP() << "root here may not take the file capabilities from a child";
      }
    }
    // Without the capabilities that let root open anything, the program is
    // held to the mode bits as any user is.
    options.drop_file_rights = true;
    chmod(c.file.c_str(), 0200);
  }
  rig::PtyTerminal term(options);
  ASSERT_TRUE(term.Started()) << term.Error();
  rig::ExitStatus status = term.WaitExit();
  chmod(c.file.c_str(), 0644);
  ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
  EXPECT_EQ(status.code, c.code) << term.Dump();
  EXPECT_TRUE(term.HasText(c.shown)) << term.Dump();
  EXPECT_EQ(term.TerminalProblems(), "");
  EXPECT_EQ(ReadBytes(c.file), content);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{c.file});
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditorFailureTest,
    ::testing::Values(FailureCase{"quenmenu", "bwquen.mnu", 0, false, 100, "Runtime error 100 at "},
                      FailureCase{"quenmenu", "BWQUEN.MNU", 2205, true, 1,
                                  " Problem Locating Bwquen.Mnu File  Program Halting... "},
                      FailureCase{"quencfg", "bwquen.CFG", 0, false, 100, "Runtime error 100 at "},
                      FailureCase{"quencfg", "bwquen.cfg", 100, false, 100,
                                  "Runtime error 100 at "},
                      FailureCase{"quencfg", "bwquen.CFG", 228, true, 1,
                                  " Problem Locating Bwquen.Cfg File  Program Halting... "}));

}  // namespace
}  // namespace bwq::testing
