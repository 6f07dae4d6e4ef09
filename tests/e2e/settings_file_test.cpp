// A mistake in BWQuen.ini stops each program before it takes the screen,
// with the file's name and line on standard error.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch.h"

namespace bwq {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFileEndToEnd, MistakeIsReportedBeforeTheScreenIsTaken) {
  testing::ScratchDir scratch("bwq-ini");
  const fs::path dir = scratch.path();
  testing::WriteAll(dir / "bwquen.ini", "; mine\n[drives]\nC = relative/dir\n[printr]\n");
  struct Case {
    std::string program;
    std::string expected;
  };
  // The editors read only [drives]; the shell checks every section.
  const Case cases[] = {
      {"bwquen35",
       "bwquen.ini:3: [drives] c: \"relative/dir\" is not an absolute directory\n"
       "bwquen.ini:4: unknown section [printr]\n"},
      {"quenmenu", "bwquen.ini:3: [drives] c: \"relative/dir\" is not an absolute directory\n"},
      {"quencfg", "bwquen.ini:3: [drives] c: \"relative/dir\" is not an absolute directory\n"},
  };
  for (const Case& c : cases) {
    std::string command = "cd '" + dir.string() + "' && env -u BWQ_DRIVES TERM=dumb '" +
                          BWQ_PROGRAM_DIR + "/" + c.program + "' </dev/null >out 2>err";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.program;
    EXPECT_EQ(WEXITSTATUS(status), 78) << c.program;
    EXPECT_EQ(testing::ReadAll(dir / "err"), c.expected) << c.program;
    EXPECT_EQ(testing::ReadAll(dir / "out"), "") << c.program;
  }
  // Nothing else was touched: no data file was made.
  EXPECT_FALSE(fs::exists(dir / "BWQuen.CFG"));
  EXPECT_FALSE(fs::exists(dir / "Bwquen.Mnu"));
}

}  // namespace
}  // namespace bwq
