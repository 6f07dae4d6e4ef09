// bwq-dosbox's plan of a run, without DOSBox: the DOS paths of host
// directories, the command tail, and the configuration and batch file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/dosbox/runner.h"
#include "tests/support/dos_test_dir.h"

namespace bwq {
namespace {

using testing::DosTestDir;

// Each test gets a scratch tree with drive D's root nested inside drive C's, and works through the
// drive table that SetUp installs. The calls under test read that table, so a test that needs
// other drives must replace it before asking for a path or a plan.
class DosboxRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates c as well as c/files. The programs and the other directories that the tests name are
    // not created, so the expected results come from the names alone.
    dir.MakeDirs("c/files");
    dos::SetDriveTable("C=" + dir.Path("c") + ";D=" + dir.Path("c/files"));
  }
  // Both names are relative to the scratch directory; an empty cwd means the scratch directory
  // itself, which lies above every drive root.
  dosbox::Request RequestFor(const std::string& program, const std::string& cwd) const {
    dosbox::Request r;
    r.program = dir.Path(program);
    r.cwd = dir.Path(cwd);
    r.work_dir = dir.Path("work");
    return r;
  }
  DosTestDir dir;
};

TEST_F(DosboxRunnerTest, HostDirectoriesGetTheirDosPaths) {
  struct Case {
    std::string relative;
    std::optional<std::string> dos;
  };
  // c/files/x is below both roots and could also be C:\FILES\X. The refused names break the 8.3
  // form, as "toolongname" does with 11 characters and "name.text" with an ending of four, or hold
  // a blank or an accented letter.
  const Case cases[] = {
      {"c", "C:\\"},
      {"c/bw/work", "C:\\BW\\WORK"},
      {"c/Bw/readme.txt", "C:\\BW\\README.TXT"},
      {"c/files/x", "D:\\X"},  // the drive with the longest root
      {"c/bw/a.b.c", std::nullopt},
      {"c/Long Name", std::nullopt},
      {"c/toolongname", std::nullopt},
      {"c/name.text", std::nullopt},
      {"c/caf\u00e9", std::nullopt},  // DOSBox would show another name
      {"c/x.", std::nullopt},
      {"elsewhere", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(dosbox::DosPathOf(dir.Path(c.relative), error), c.dos) << c.relative;
    EXPECT_EQ(error.empty(), c.dos.has_value()) << c.relative << ": " << error;
  }
}

TEST_F(DosboxRunnerTest, WordsBecomeATailDosCanTake) {
  struct Case {
    std::vector<std::string> words;
    std::optional<std::string> tail;
  };
  // Every word brings its own leading blank, which counts towards the limit: 1 + 125 = 126 fits, 1
  // + 126 = 127 is refused. Quotes go around a word that is empty or holds a blank, "|", "<" or
  // ">".
  const Case cases[] = {
      {{}, ""},
      {{"a", "b c"}, " a \"b c\""},
      {{""}, " \"\""},
      {{"x|y", "<in", "out>"}, " \"x|y\" \"<in\" \"out>\""},
      {{"\u00fc", "100%"}, " \x81 100%"},
      {{std::string(125, 'x')}, " " + std::string(125, 'x')},  // 126, DOS's most
      {{std::string(126, 'x')}, std::nullopt},
      {{"\u20ac"}, std::nullopt},  // no such character in code page 437
      {{"a\"b"}, std::nullopt},
      {{"a\tb"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(dosbox::DosTail(c.words, error), c.tail) << error;
    EXPECT_EQ(error.empty(), c.tail.has_value()) << error;
  }
}

TEST_F(DosboxRunnerTest, ThePlanMountsTheDrivesAndEndsWithTheExitCode) {
  dosbox::Request request = RequestFor("c/bw/prog.com", "c/bw/work");
  request.words = {"a", "100%"};
  dosbox::Plan plan = dosbox::MakePlan(request);
  ASSERT_EQ(plan.error, "");
  EXPECT_NE(plan.config.find("mount C \"" + dir.Path("c") + "\" > nul\n"), std::string::npos);
  EXPECT_NE(plan.config.find("mount D \"" + dir.Path("c/files") + "\" > nul\n"), std::string::npos);
  EXPECT_NE(plan.config.find("mount Y \"" + dir.Path("work") + "\" > nul\n"), std::string::npos);
  EXPECT_NE(plan.config.find("nosound=true"), std::string::npos);
  EXPECT_EQ(plan.start, "Y:\\RUN.BAT");
  // The percent sign is doubled because a batch file reads %% as one %. The drive is selected
  // first, since cd with a bare path acts on the current drive.
  const std::string head = "@echo off\r\nC:\r\ncd \\BW\\WORK\r\nC:\\BW\\PROG.COM a 100%%\r\n";
  EXPECT_EQ(plan.batch.substr(0, head.size()), head);
  // "if errorlevel 255" is true for 255 and above, so as the last test it has the final say on
  // BWQRC.
  const std::string end = "if errorlevel 255 set BWQRC=255\r\necho %BWQRC% > Y:\\RC\r\nexit\r\n";
  // With a shorter batch the subtraction below would wrap around and substr would throw.
  ASSERT_GE(plan.batch.size(), end.size());
  EXPECT_EQ(plan.batch.substr(plan.batch.size() - end.size()), end);

  // With a display, DOSBox keeps its sound; a batch file is called, and the
  // runner's drive moves down past a mapped Y.
  dos::SetDriveTable("C=" + dir.Path("c") + ";Y=" + dir.Path("c/files"));
  // The new request has no words, so the expected line ends right after BW.BAT. Without "call",
  // control would not return to the lines that record the exit code.
  request = RequestFor("c/BW.BAT", "c");
  request.headless = false;
  plan = dosbox::MakePlan(request);
  ASSERT_EQ(plan.error, "");
  EXPECT_EQ(plan.config.find("nosound"), std::string::npos);
  EXPECT_NE(plan.batch.find("\r\ncd \\\r\ncall C:\\BW.BAT\r\n"), std::string::npos);
  EXPECT_EQ(plan.start, "X:\\RUN.BAT");
}

TEST_F(DosboxRunnerTest, WhatCannotRunIsSaid) {
  struct Case {
    std::string program, cwd, drives, said;
  };
  const std::string c = "C=" + dir.Path("c");
  // The third program is on a valid drive C, yet the mapping of Z alone stops the plan.
  const Case cases[] = {
      {"c/notes.txt", "c", c, "is no DOS program"},
      {"c/prog.exe", "", c, "the current directory: " + dir.Path() + " is on no drive"},
      {"c/prog.exe", "c", c + ";Z=" + dir.Path("c/files"), "drive Z of BWQ_DRIVES"},
      {"long name.exe", "c", c, "the program's name \"long name.exe\" is no DOS name"},
  };
  for (const Case& k : cases) {
    dos::SetDriveTable(k.drives);
    dosbox::Plan plan = dosbox::MakePlan(RequestFor(k.program, k.cwd));
    EXPECT_NE(plan.error.find(k.said), std::string::npos) << plan.error;
  }
}

}  // namespace
}  // namespace bwq
