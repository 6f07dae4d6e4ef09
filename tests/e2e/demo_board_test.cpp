// The demo board that scripts/demo starts the shell on: made once, then
// kept as the shell left it, so that a board kept between runs starts again
// after users were added or the users file was packed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/dos_test_dir.h"

namespace bwq {
namespace {

class DemoBoardTest : public ::testing::Test {
 protected:
  // The exit status of scripts/demo-board on the test's directory c, named
  // as given from where the script is run: the test's directory.
  int MakeBoard(const std::string& drive_c = "") {
    const std::string command =
        "cd '" + dir.Path() + "' && '" + std::string(BWQ_SOURCE_DIR) + "/scripts/demo-board' '" +
        (drive_c.empty() ? dir.Path("c") : drive_c) + "' >'" + dir.Path("out") + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  testing::DosTestDir dir;
};

TEST_F(DemoBoardTest, AKeptBoardStartsAgainAsTheShellLeftIt) {
  ASSERT_EQ(MakeBoard(), 0) << dir.ReadFile("out");
  const std::string users = dir.ReadFile("c/bw/work/USERS.BBS");
  ASSERT_EQ(users.size(), 8u * 64);
  const std::string ini = dir.ReadFile("c/bw/BWQuen.ini");
  EXPECT_NE(ini.find("[users]"), std::string::npos);
  EXPECT_NE(ini.find("[printer]"), std::string::npos);

  // A user added, then the file packed: the board is kept each time.
  const std::string cases[] = {users + std::string(64, 'x'), users.substr(0, 6 * 64)};
  for (const std::string& changed : cases) {
    dir.WriteFile("c/bw/work/USERS.BBS", changed);
    dir.WriteFile("c/bw/FAREAS.BBS", std::string(96, 'a'));
    EXPECT_EQ(MakeBoard(), 0) << dir.ReadFile("out");
    EXPECT_EQ(dir.ReadFile("c/bw/work/USERS.BBS"), changed);
    EXPECT_EQ(dir.ReadFile("c/bw/FAREAS.BBS"), std::string(96, 'a'));
    EXPECT_EQ(dir.ReadFile("c/bw/BWQuen.ini"), ini);
  }
}

// A kept board is filled only with what is missing: a BWQuen.ini the sysop
// edited (its [printer] section taken out, to print with lp) and a log he
// changed stay byte for byte; a file he removed comes back.
TEST_F(DemoBoardTest, AKeptBoardIsFilledOnlyWithWhatIsMissing) {
  ASSERT_EQ(MakeBoard(), 0) << dir.ReadFile("out");
  std::string ini = dir.ReadFile("c/bw/BWQuen.ini");
  const std::size_t printer = ini.find("\n[printer]");
  ASSERT_NE(printer, std::string::npos) << ini;
  ini.erase(printer);
  dir.WriteFile("c/bw/BWQuen.ini", ini);
  dir.WriteFile("c/bw/work/HOLLASOP.LOG", "my own log\r\n");
  const std::string news = dir.ReadFile("c/bw/BWNEWS.TXT");
  ASSERT_EQ(std::remove(dir.Path("c/bw/BWNEWS.TXT").c_str()), 0);

  ASSERT_EQ(MakeBoard(), 0) << dir.ReadFile("out");
  EXPECT_EQ(dir.ReadFile("c/bw/BWQuen.ini"), ini);
  EXPECT_EQ(dir.ReadFile("c/bw/work/HOLLASOP.LOG"), "my own log\r\n");
  EXPECT_EQ(dir.ReadFile("c/bw/BWNEWS.TXT"), news);
}

// A board named relative to where the script runs is made there, and its
// BWQuen.ini names it by its absolute path, as the shell wants.
TEST_F(DemoBoardTest, ARelativeDirectoryIsMadeAbsoluteInTheSettings) {
  ASSERT_EQ(MakeBoard("c"), 0) << dir.ReadFile("out");
  EXPECT_EQ(dir.ReadFile("c/bw/work/USERS.BBS").size(), 8u * 64);
  const std::string ini = dir.ReadFile("c/bw/BWQuen.ini");
  EXPECT_NE(ini.find("\nC = " + dir.Path("c") + "\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("\nfile = " + dir.Path("c") + "/PRINTED.TXT\n"), std::string::npos) << ini;
}

}  // namespace
}  // namespace bwq
