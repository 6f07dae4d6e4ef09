/*
 * Exercises the DOS view of the host environment, by number and by name, and the file search that
 * walks a directory list of the kind kept in PATH. The variables are real ones of the test
 * process, set for the length of a test. The search tests need a mapped drive C and a known
 * current directory, because the current directory is tried before the list.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/dos/environment.h"
#include "platform/dos/paths.h"
#include "tests/support/dos_test_dir.h"

namespace bwq::dos {
namespace {

using bwq::testing::DosTestDir;

// Sets a variable for one scope, replacing an existing value; the destructor removes it and
// doesn't bring an earlier value back. The name is kept as a pointer, so it must outlive the
// object, as a string literal does.
class ScopedVar {
 public:
  ScopedVar(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ScopedVar() { unsetenv(name_); }
  ScopedVar(const ScopedVar&) = delete;
  ScopedVar& operator=(const ScopedVar&) = delete;

 private:
  const char* name_;
};

// Numbers run from 1 to EnvCount(); outside that range the result is an empty string. The position
// of the variable depends on the host, so the test looks for it.
TEST(DosEnvironmentTest, StringsByNumberAndByName) {
  ScopedVar var("BWQ_TEST_PATH", "c:\\dos;c:\\bw");
  int count = EnvCount();
  int found = 0;
  for (int i = 1; i <= count; ++i) {
    if (EnvStr(i) == "BWQ_TEST_PATH=c:\\dos;c:\\bw") found = i;
  }
  EXPECT_GT(found, 0);
  EXPECT_EQ(EnvStr(0), "");
  EXPECT_EQ(EnvStr(count + 1), "");

  EXPECT_EQ(GetEnv("Bwq_Test_Path"), "c:\\dos;c:\\bw");
  // Neither a prefix of the name nor the name with its equals sign may match.
  EXPECT_EQ(GetEnv("BWQ_TEST_PAT"), "");
  EXPECT_EQ(GetEnv("BWQ_TEST_PATH="), "");
  EXPECT_EQ(GetEnv(""), "");
}

// Host names differ by case, so both variables exist at once. When neither spelling is exact,
// either value is accepted.
TEST(DosEnvironmentTest, AnExactNameWinsOverAFoldedOne) {
  ScopedVar upper("BWQ_TWIN", "upper");
  ScopedVar mixed("Bwq_Twin", "mixed");
  EXPECT_EQ(GetEnv("BWQ_TWIN"), "upper");
  EXPECT_EQ(GetEnv("Bwq_Twin"), "mixed");
  std::string folded = GetEnv("bwq_twin");
  EXPECT_TRUE(folded == "upper" || folded == "mixed") << folded;
}

class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDirs("c/Here");
    dir_.MakeDirs("c/A");
    dir_.MakeDirs("c/B");
    dir_.MakeDirs("c/A/command.com");  // a directory is not a file
    dir_.WriteFile("c/B/COMMAND.COM", "x");
    SetDriveTable("C=" + dir_.Path("c"));
    dir_.Cd("c/Here");
  }
  DosTestDir dir_;
};

TEST_F(FileSearchTest, SearchesTheListInOrder) {
  // The result joins the list entry and the name as the caller spelled them, not as the host
  // spells the file. The directory called command.com in A is passed over.
  EXPECT_EQ(FSearch("Command.Com", "c:\\a;c:\\b"), "c:\\b\\Command.Com");
  EXPECT_EQ(FSearch("Command.Com", "c:\\b\\"), "c:\\b\\Command.Com");  // one DOS directory
  // Empty entries and missing directories are skipped without ending the search.
  EXPECT_EQ(FSearch("Command.Com", ";c:\\nowhere;;c:\\b"), "c:\\b\\Command.Com");
  // A list of host paths is split at colons and joined with a slash.
  const std::string host_list = dir_.Path("c/A") + ":" + dir_.Path("c/B");
  EXPECT_EQ(FSearch("Command.Com", host_list), dir_.Path("c/B") + "/Command.Com");
  EXPECT_EQ(FSearch("Command.Com", "c:\\a"), "");
  EXPECT_EQ(FSearch("Command.Com", ""), "");
  EXPECT_EQ(FSearch("", "c:\\b"), "");
}

TEST_F(FileSearchTest, TheCurrentDirectoryComesFirst) {
  dir_.WriteFile("c/Here/command.COM", "here");
  EXPECT_EQ(FSearch("Command.Com", "c:\\b"), "Command.Com");
}

}  // namespace
}  // namespace bwq::dos
