// A mistake in BWQuen.ini stops each program before it takes the screen,
// with the file's name and line on standard error.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bwq {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFileEndToEnd, MistakeIsReportedBeforeTheScreenIsTaken) {
  std::string pattern = (fs::temp_directory_path() / "bwq-ini-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "bwquen.ini") << "; mine\n[drives]\nC = relative/dir\n[printr]\n";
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
    std::ifstream err(dir / "err");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}), c.expected) << c.program;
    std::ifstream out(dir / "out");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), "") << c.program;
  }
  // Nothing else was touched: no data file was made.
  EXPECT_FALSE(fs::exists(dir / "BWQuen.CFG"));
  EXPECT_FALSE(fs::exists(dir / "Bwquen.Mnu"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace bwq
