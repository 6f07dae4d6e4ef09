// Starting programs: the command tail taken apart into words, the way a
// program name is found, and real child processes started headless.
#include "platform/dos/exec.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos/command_tail.h"
#include "platform/host.h"
#include "platform/screen_memory.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/headless_host.h"
#include "tests/support/scoped_env.h"

namespace bwq::testing {
namespace {

using Words = std::vector<std::string>;

TEST(CommandTail, SplitsAtBlanksAndGroupsQuotes) {
  struct Case {
    std::string tail;
    Words words;
  };
  const Case cases[] = {
      {"", {}},
      {"  ", {}},  // the default parameters of a menu entry
      {"a", {"a"}},
      {" a  b\tc ", {"a", "b", "c"}},
      {"\"two words\" x", {"two words", "x"}},
      {"pre\"fix mid\"dle", {"prefix middle"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"unclosed  tail", {"unclosed  tail"}},
      {"; rm -rf x", {";", "rm", "-rf", "x"}},
      {"$(id) `id` a|b>c&&d *", {"$(id)", "`id`", "a|b>c&&d", "*"}},
      {"c:\\dir\\file.txt /x", {"c:\\dir\\file.txt", "/x"}},
      {"'single quoted'", {"'single", "quoted'"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::SplitCommandTail(c.tail), c.words) << "tail [" << c.tail << "]";
  }
}

class ExecTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Cd(""); }

  void Executable(const std::string& relative, const std::string& text) const {
    dir.WriteFile(relative, text);
    chmod(dir.Path(relative).c_str(), 0755);
  }
  // A script that records its working directory and each argument, one a
  // line, into the file named by its first argument's neighbour "out".
  void RecordingScript(const std::string& relative, int exit_code = 0) const {
    Executable(relative, "#!/bin/sh\npwd > \"" + dir.Path("out") +
                             "\"\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"" +
                             dir.Path("out") + "\"; done\nexit " + std::to_string(exit_code) +
                             "\n");
  }

  DosTestDir dir;
  ScopedEnv no_runner{"BWQ_DOS_RUNNER", std::nullopt};
};

TEST_F(ExecTest, FindsProgramsByName) {
  Executable("Tool", "#!/bin/sh\n");
  Executable("native", "#!/bin/sh\n");
  dir.MakeDirs("Sub");
  Executable("Sub/Prog", "#!/bin/sh\n");
  dir.WriteFile("plain", "#!/bin/sh\n");  // no execute permission
  dos::SetDriveTable("C=" + dir.Path());
  struct Case {
    std::string name;
    std::string found;  // relative to the directory, "" for nothing
  };
  const Case cases[] = {
      {"tool", "Tool"},      // case does not matter
      {"TOOL.EXE", "Tool"},  // a DOS ending finds the native program
      {"tool.com", "Tool"},
      {"tool.bin", ""},  // other endings are part of the name
      {"native.exe", "native"},
      {"sub\\prog", "Sub/Prog"},  // a directory part, DOS style
      {"sub/PROG.exe", "Sub/Prog"},
      {"c:\\sub\\prog", "Sub/Prog"},
      {"prog", ""},  // a bare name is not searched elsewhere
      {"missing.exe", ""},
      {".exe", ""},
      {"plain", ""},  // not executable and no DOS runner
      {"", ""},
  };
  for (const Case& c : cases) {
    Words want = c.found.empty() ? Words{} : Words{dir.Path(c.found)};
    EXPECT_EQ(dos::PlanLaunch(c.name, "", false), want) << c.name;
  }
}

TEST_F(ExecTest, TailWordsBecomeSeparateArguments) {
  Executable("tool", "#!/bin/sh\n");
  EXPECT_EQ(dos::PlanLaunch("tool", "  ", false), Words{dir.Path("tool")});
  EXPECT_EQ(dos::PlanLaunch("tool", "a \"b c\" ; rm -rf x", false),
            (Words{dir.Path("tool"), "a", "b c", ";", "rm", "-rf", "x"}));
  // Code page 437 letters reach the program in UTF-8, as names do.
  EXPECT_EQ(dos::PlanLaunch("tool", "\x81\x9a \"caf\x82 \xe1\"", false),
            (Words{dir.Path("tool"), "\u00fc\u00dc", "caf\u00e9 \u00df"}));
}

TEST_F(ExecTest, DosProgramsGoToTheRunner) {
  const char exe[] = "MZ\x90\x00 rest of a DOS program";  // the NUL is part of the header
  dir.WriteFile("game.exe", std::string(exe, sizeof exe - 1));
  chmod(dir.Path("game.exe").c_str(), 0755);  // permission does not make it native
  dir.WriteFile("old.com", "\xb4\x09 a COM file");
  Executable("runner", "#!/bin/sh\n");
  EXPECT_EQ(dos::PlanLaunch("GAME.EXE", "a b", false), Words{});
  ScopedEnv runner{"BWQ_DOS_RUNNER", dir.Path("runner") + " -q"};
  EXPECT_EQ(dos::PlanLaunch("GAME.EXE", "a b", false),
            (Words{dir.Path("runner"), "-q", dir.Path("game.exe"), "a", "b"}));
  EXPECT_EQ(dos::PlanLaunch("old.com", "", false),
            (Words{dir.Path("runner"), "-q", dir.Path("old.com")}));
  // A native program of the same name wins over the DOS one.
  Executable("game", "#!/bin/sh\n");
  EXPECT_EQ(dos::PlanLaunch("game.exe", "", false), Words{dir.Path("game")});
}

TEST_F(ExecTest, BatchFilesAndTheCommandInterpreter) {
  Executable("fakesh", "#!/bin/sh\n");
  Executable("tool", "#!/bin/sh\n");
  dir.WriteFile("BW.BAT", "echo\n");
  dir.WriteFile("job", "echo\n");
  ScopedEnv shell{"SHELL", dir.Path("fakesh")};
  EXPECT_EQ(dos::HostCommandInterpreter(), dir.Path("fakesh"));
  const std::string sh = dir.Path("fakesh");
  struct Case {
    std::string program, tail;
    bool batch;
    Words want;
  };
  const Case cases[] = {
      {"bw.bat", "x \"y z\"", false, {sh, dir.Path("BW.BAT"), "x", "y z"}},
      {"job", "1", true, {sh, dir.Path("job"), "1"}},  // started as a batch file on request
      {"missing.bat", "", false, {}},
      // The interpreter given DOS's "/C": the batch file runs, never a shell command line.
      {sh, "/C bw.bat", false, {sh, dir.Path("BW.BAT")}},
      {sh, "/c BW.bat now", false, {sh, dir.Path("BW.BAT"), "now"}},
      {sh, "/C tool.exe a;b", false, {dir.Path("tool"), "a;b"}},
      {sh, "/C tool.exe \x81", false, {dir.Path("tool"), "\u00fc"}},  // ü in UTF-8
      {sh, "/C missing.bat", false, {}},
      {sh, "/C", false, {}},
      {sh, "", false, {sh}},  // a command prompt
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::PlanLaunch(c.program, c.tail, c.batch), c.want) << c.program << " " << c.tail;
  }
  ScopedEnv bad_shell{"SHELL", dir.Path("missing")};
  EXPECT_EQ(dos::HostCommandInterpreter(), access("/bin/sh", X_OK) == 0 ? "/bin/sh" : "");
}

TEST_F(ExecTest, DosBatchFilesGoToTheRunnerHostScriptsStay) {
  Executable("fakesh", "#!/bin/sh\n");
  Executable("runner", "#!/bin/sh\n");
  dir.WriteFile("BW.BAT", "cd \\bw\r\nbw.exe /n1\r\n");
  dir.WriteFile("host.bat", "#!/bin/sh\necho\n");
  dir.WriteFile("job", "cd \\bw\r\n");
  ScopedEnv shell{"SHELL", dir.Path("fakesh")};
  ScopedEnv runner{"BWQ_DOS_RUNNER", dir.Path("runner")};
  const std::string sh = dir.Path("fakesh");
  const std::string run = dir.Path("runner");
  struct Case {
    std::string program, tail;
    bool batch;
    Words want;
  };
  const Case cases[] = {
      {"bw.bat", "x \"y z\"", false, {run, dir.Path("BW.BAT"), "x", "y z"}},
      {sh, "/C bw.bat", false, {run, dir.Path("BW.BAT")}},
      {sh, "/c BW.bat \x81", false, {run, dir.Path("BW.BAT"), "\u00fc"}},
      // A host script keeps running on the host, whatever its name.
      {"host.bat", "1", false, {sh, dir.Path("host.bat"), "1"}},
      {sh, "/C host.bat", false, {sh, dir.Path("host.bat")}},
      // DOS runs batch files only by their ending.
      {"job", "1", true, {sh, dir.Path("job"), "1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::PlanLaunch(c.program, c.tail, c.batch), c.want) << c.program << " " << c.tail;
  }
  // A runner that is not there leaves the batch file to the host.
  ScopedEnv missing{"BWQ_DOS_RUNNER", dir.Path("missing")};
  EXPECT_EQ(dos::PlanLaunch("bw.bat", "", false), (Words{sh, dir.Path("BW.BAT")}));
}

TEST_F(ExecTest, CompanionsAreFoundNextToTheExecutable) {
  // The test program's own directory holds no companion: nothing is found,
  // and one in the current directory still is.
  std::string own = dos::OwnExecutableDir();
  ASSERT_FALSE(own.empty());
  struct stat st;
  EXPECT_EQ(stat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  Executable("quenmenu", "#!/bin/sh\n");
  EXPECT_EQ(dos::PlanLaunch("Quenmenu.exe", "", false), Words{dir.Path("quenmenu")});
}

TEST_F(ExecTest, RunsTheChildWithItsArgumentsInTheCurrentDirectory) {
  HeadlessHost host;
  dir.MakeDirs("work");
  RecordingScript("work/rec", 7);
  dir.Cd("work");
  ScopedEnv marker{"BWQ_EXEC_TEST_MARK", "inherited"};
  EXPECT_EQ(dos::Exec("REC", "one \"two words\" ; $HOME"), 7);
  EXPECT_EQ(dir.ReadFile("out"), dir.Path("work") + "\n[one]\n[two words]\n[;]\n[$HOME]\n");
  EXPECT_EQ(host.device.suspends, 1);
  EXPECT_EQ(host.device.resumes, 1);

  Executable("work/env",
             "#!/bin/sh\nprintf '%s' \"$BWQ_EXEC_TEST_MARK\" > \"" + dir.Path("out") + "\"\n");
  EXPECT_EQ(dos::Exec("env", ""), 0);
  EXPECT_EQ(dir.ReadFile("out"), "inherited");

  // The drive mapping in effect reaches the child as BWQ_DRIVES, also when
  // it came from the settings file rather than the environment.
  Executable("work/drives",
             "#!/bin/sh\nprintf '%s' \"$BWQ_DRIVES\" > \"" + dir.Path("out") + "\"\n");
  ScopedEnv no_drives{"BWQ_DRIVES", std::nullopt};
  dos::SetDriveTable("D=" + dir.Path("work") + ";C=" + dir.Path());
  EXPECT_EQ(dos::Exec("drives", ""), 0);
  EXPECT_EQ(dir.ReadFile("out"), "C=" + dir.Path() + ";D=" + dir.Path("work"));
}

TEST_F(ExecTest, NothingStartsForAProgramThatCannotRun) {
  HeadlessHost host;
  Executable("garbage", "\x01\x02 not a program format");
  EXPECT_EQ(dos::Exec("missing.exe", ""), -1);
  EXPECT_EQ(dos::Exec("", ""), -1);
  // Nothing to hand over for: the terminal stays with the shell.
  EXPECT_EQ(host.device.suspends, 0);
  // The host refuses it only at the start: handed over and back, nothing ran.
  EXPECT_EQ(dos::Exec("garbage", ""), -1);
  EXPECT_EQ(host.device.resumes, host.device.suspends);
}

TEST_F(ExecTest, CtrlCBelongsToTheChild) {
  HeadlessHost host;
  // The shell's own handler for SIGINT comes back after the run, and the
  // child does not inherit the shell's ignoring of it.
  struct sigaction mine = {};
  mine.sa_handler = [](int) {};
  sigemptyset(&mine.sa_mask);
  struct sigaction before;
  ASSERT_EQ(sigaction(SIGINT, &mine, &before), 0);
  Executable("selfint", "#!/bin/sh\nkill -INT $$\ntouch \"" + dir.Path("survived") + "\"\n");
  EXPECT_EQ(dos::Exec("selfint", ""), 128 + SIGINT);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("survived")));
  struct sigaction after;
  sigaction(SIGINT, &before, &after);
  EXPECT_EQ(after.sa_handler, mine.sa_handler);
}

TEST_F(ExecTest, PauseAfterTheRunTakesOneKey) {
  HeadlessHost host;
  crt::Reset();
  Executable("quiet", "#!/bin/sh\n");
  dos::ExecOptions options;
  options.pause_after = true;
  options.pause_line = " <<< wait >>> ";
  crt::SetTextAttr(0x0E);
  crt::GotoXY(3, 5);
  host.device.TypeExtended(59);  // F1: one key, two bytes
  host.device.Type("x");
  EXPECT_EQ(dos::ExecWith("quiet", "", options), 0);
  EXPECT_EQ(host.device.Pending(), 1u);
  std::string shown;
  for (int col = 3; col < 3 + 14; ++col) shown += static_cast<char>(Screen().Char(5, col));
  EXPECT_EQ(shown, " <<< wait >>> ");
  EXPECT_EQ(Screen().Attr(5, 3), 0x0E);
  // A program that cannot start still gets its pause, on the shell's screen.
  crt::GotoXY(1, 1);
  EXPECT_EQ(dos::ExecWith("missing", "", options), -1);
  EXPECT_EQ(host.device.Pending(), 0u);
  EXPECT_EQ(Screen().Char(1, 2), '<');
}

}  // namespace
}  // namespace bwq::testing
