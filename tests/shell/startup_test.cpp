// Start-up and end of the shell: the text mode, missing data files and their
// editors, the fatal failures, and the way out by Esc.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "screen/kit.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/param_name.h"

namespace bwq::testing {
namespace {

namespace fs = std::filesystem;
using shell::ConfigFile;
using shell::MenuFile;

class StartupTest : public ShellTest {};

// The arguments, the screen's rows and mode before the run, the most rows the device can show, and
// the rows and mode expected afterwards.
struct TextModeCase {
  std::vector<std::string> args;
  int rows_before;
  uint8_t mode_before;
  int available;
  int rows_after;
  uint8_t mode_after;
};
const TextModeCase kTextModeCases[] = {
    {{}, 43, 3, 50, 25, 3},           // no argument: 80x25 colour
    {{}, 25, 7, 25, 25, 7},           // a monochrome display stays monochrome
    {{"/e"}, 25, 3, 60, 50, 3},       // as many as 50 lines
    {{"/e"}, 25, 3, 48, 43, 3},       // 43 lines where 50 do not fit
    {{"/e"}, 25, 3, 30, 25, 3},       // neither: left as found
    {{"/E"}, 43, 3, 50, 43, 3},       // compared case-sensitively: left
    {{"x", "/e"}, 43, 3, 50, 43, 3},  // only the first argument counts
};

// WithParamInterface rather than TestWithParam: the fixture already has testing::Test as a base
// through ShellTest, and a second one would make it ambiguous.
class TextModeTest : public StartupTest, public ::testing::WithParamInterface<TextModeCase> {};

TEST_P(TextModeTest, FollowsTheFirstArgument) {
  const TextModeCase& c = GetParam();
  WriteDefaultFiles();
  // Set before Run, as the state the shell finds when it starts.
  Screen().SetRows(c.rows_before);
  Screen().SetVideoMode(c.mode_before);
  device.available_rows = c.available;
  EXPECT_EQ(Run(c.args).kind, Outcome::kWaitingForKey);
  EXPECT_EQ(Screen().Rows(), c.rows_after);
  EXPECT_EQ(Screen().VideoMode(), c.mode_after);
  // The layout is that of 80x25 whatever the mode.
  EXPECT_EQ(Screen().Char(25, 3), 'U');
  EXPECT_EQ(Screen().Attr(25, 3), MakeAttr(0, 7));
  // A taller screen must stay blank below the 25 lines of the layout. With 25 rows there is no row
  // 26 to look at.
  if (c.rows_after > 25) {
    EXPECT_EQ(Screen().Char(26, 3), ' ');
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextModeTest, ::testing::ValuesIn(kTextModeCases),
                         [](const auto& p) {
                           std::string args;
                           // Three cases give the same text, "/e 25", so the index is passed along
                           // to tell them apart; googletest wants unique names.
                           for (const std::string& arg : p.param.args) args += arg + " ";
                           return ParamName(p.index, args + std::to_string(p.param.rows_before));
                         });

TEST_F(StartupTest, MissingMenuFileRunsTheMenuEditorAndGoesOn) {
  // The tests spell the file names in differing case on purpose: the shell has to find them as DOS
  // does, whatever the case.
  WriteConfigFile(home / "BWQuen.CFG", "c:\\bw");
  // Plays the editor: it leaves the missing file behind and reports success, so the shell's second
  // open finds it.
  on_exec = [this](std::string_view) {
    WriteMenuFile(home / "bwquen.mnu", 15, [](int) { return " PcTools 6.0"; });
    return 0;
  };
  EXPECT_EQ(Run().kind, Outcome::kWaitingForKey);
  // The line stood on the screen for the two seconds before the editor ran.
  const Frame* f = device.Find(
      [](const Frame& fr) { return fr.Text(1, 1, 37) == "Unable To Locate BWQuen.Mnu Data File"; });
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(execs.size(), 1u);
  // The expected time is counted from the frame that first showed the message. Nothing stands
  // between the bar and the @ because the editor gets no arguments.
  EXPECT_EQ(execs[0], "quenmenu.exe|@" + std::to_string(f->at_ms + 2000));
  EXPECT_EQ(device.suspends, 1);  // the terminal was handed over for it
  EXPECT_EQ(device.resumes, 1);
  // The last of the 15 records, so the whole file was read, and the leading space of the name was
  // kept.
  EXPECT_EQ(shell::UserProgramsDef.Items[14], " PcTools 6.0");
  EXPECT_EQ(Screen().Char(2, 7), 'B');  // on the main bar
}

TEST_F(StartupTest, BothFilesMissingRunsTheMenuEditorFirst) {
  on_exec = [this](std::string_view program) {
    // One hook serves both editors and writes the file belonging to the one that was started.
    if (program == "quenmenu.exe") {
      WriteMenuFile(home / "Bwquen.Mnu", 15, [](int) { return " PcTools 6.0"; });
    } else {
      WriteConfigFile(home / "BWQuen.CFG", "c:\\bw");
    }
    return 0;
  };
  EXPECT_EQ(Run().kind, Outcome::kWaitingForKey);
  ASSERT_EQ(execs.size(), 2u);
  // Each message waits two seconds and the hook itself takes no virtual time, hence 2000 and then
  // 4000.
  EXPECT_EQ(execs[0], "quenmenu.exe|@2000");
  EXPECT_EQ(execs[1], "quencfg.exe|@4000");
  // Both lines must be in one frame: the second message goes on row 2 while the first is still on
  // row 1.
  EXPECT_NE(device.Find([](const Frame& fr) {
    return fr.Text(1, 1, 37) == "Unable To Locate BWQuen.Mnu Data File" &&
           fr.Text(2, 1, 35) == "Unable to find BwQuen.Cfg Data File";
  }),
            nullptr);
}

// The files to write before the run and the exit code it must end with. Prepare is a plain
// function pointer, so its lambdas capture nothing and are handed home instead.
struct FatalCase {
  const char* what;
  void (*prepare)(const fs::path& home);
  int code;
};
const FatalCase kFatalCases[] = {
    // The editor cannot be started: the second open finds no file.
    {"menu editor missing",
     [](const fs::path& home) { WriteConfigFile(home / "BWQuen.CFG", "c:\\bw"); }, 2},
    {"config editor missing",
     [](const fs::path& home) { WriteMenuFile(home / "Bwquen.Mnu", 15, [](int) { return "x"; }); },
     2},
    {"MenuPath missing",
     [](const fs::path& home) {
       WriteMenuFile(home / "Bwquen.Mnu", 15, [](int) { return "x"; });
       // The directory is never created under home, so the config file itself reads well and the
       // failure comes from its path.
       WriteConfigFile(home / "BWQuen.CFG", "c:\\bw\\gone");
     },
     3},
    {"fourteen menu records",
     [](const fs::path& home) {
       // One record short of the 15 that the shell reads.
       WriteMenuFile(home / "Bwquen.Mnu", 14, [](int) { return "x"; });
       WriteConfigFile(home / "BWQuen.CFG", "c:\\bw");
     },
     100},
    {"empty menu file",
     [](const fs::path& home) {
       // An empty file still opens, so this ends with 100 from the read and not with 2 as a
       // missing file does.
       WriteBytes(home / "Bwquen.Mnu", {});
       WriteConfigFile(home / "BWQuen.CFG", "c:\\bw");
     },
     100},
    {"short config file",
     [](const fs::path& home) {
       WriteMenuFile(home / "Bwquen.Mnu", 15, [](int) { return "x"; });
       WriteBytes(home / "BWQuen.CFG", std::vector<uint8_t>(227, 0));
     },
     100},
};

class FatalFailureTest : public StartupTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalFailureTest, EndsWithTheRunTimeErrorReport) {
  const FatalCase& c = GetParam();
  // Called here and not earlier because home exists only once SetUp has run. No on_exec is set, so
  // an editor the shell tries to start fails.
  c.prepare(home);
  Outcome out = Run();
  EXPECT_EQ(out.kind, Outcome::kEnded);
  EXPECT_EQ(out.code, c.code);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The address after "at" is left open.
  EXPECT_EQ(out.report.rfind("Runtime error " + std::to_string(c.code) + " at ", 0), 0u)
      << out.report;
  EXPECT_EQ(out.report.back(), '.');
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalFailureTest, ::testing::ValuesIn(kFatalCases),
                         [](const auto& p) { return ParamName(p.index, p.param.what); });

TEST_F(StartupTest, EscSaysGoodbyeClosesTheFilesAndEndsNormally) {
  WriteDefaultFiles();
  // Queued before the run. The shell must return on this key; if it asked for another, the outcome
  // would be kWaitingForKey.
  device.Type("\x1b");
  EXPECT_EQ(Run().kind, Outcome::kReturned);
  // Checked before TearDown, which closes the files too and would hide a shell that left them
  // open.
  EXPECT_FALSE(MenuFile.IsOpen());
  EXPECT_FALSE(ConfigFile.IsOpen());
  EXPECT_FALSE(shell::ClockRunning());
  EXPECT_TRUE(shell::MainLoopDone);

  const Frame* farewell = device.Find([](const Frame& f) {
    return f.Text(12, 21, 43) == " The Brinwold Assistant Sysop Version 3.50 ";
  });
  // Stops the test here if the frame is missing, as the lines below dereference it.
  ASSERT_NE(farewell, nullptr);
  EXPECT_EQ(farewell->Attr(12, 21), MakeAttr(0, 7));
  EXPECT_EQ(farewell->Char(9, 16), 0xC9);  // double frame in (1,7)
  EXPECT_EQ(farewell->Attr(9, 16), MakeAttr(1, 7));
  EXPECT_EQ(farewell->Attr(17, 18), 8);  // shadow

  const Frame* closing = device.Find([](const Frame& f) {
    return f.Text(1, 1, 40) == " BWQUEN35 ** Brinwold Assistant Ver 3.50" &&
           f.Text(2, 1, 35) == " For Brinwold Versions up to: BW3.1" &&
           f.Text(3, 1, 23) == " From Marowind SoftWare";
  });
  ASSERT_NE(closing, nullptr);
  EXPECT_EQ(closing->Attr(1, 2), MakeAttr(11, 0));
  // 3 s farewell, 2.5 s blank, 3 s closing lines.
  EXPECT_EQ(closing->at_ms - farewell->at_ms, 5500);
  // The run's end is the clock's present value, since virtual time stands still once Run has
  // returned.
  EXPECT_EQ(host.time.now_ms - closing->at_ms, 3000);
  // Left cleared, light cyan on black, the cursor shown again.
  EXPECT_EQ(Screen().Char(1, 2), ' ');
  EXPECT_EQ(Screen().Attr(1, 2), MakeAttr(11, 0));
  // The last cell of the 25 lines, taken with one near the top left as a sample of the whole
  // cleared screen.
  EXPECT_EQ(Screen().Attr(25, 80), MakeAttr(11, 0));
  EXPECT_TRUE(Screen().CursorVisible());
}

TEST_F(StartupTest, FilesComeFromTheStartDirectoryThenTheShellGoesHome) {
  std::filesystem::path start = root / "start";
  std::filesystem::create_directories(start);
  // Named from 0, unlike the default files, and home gets no menu file, so "Start 0" can only come
  // from this directory.
  WriteMenuFile(start / "Bwquen.Mnu", 15, [](int i) { return "Start " + std::to_string(i); });
  WriteConfigFile(start / "BWQuen.CFG", "C:\\BW");
  // SetUp had already saved the directory to go back to, so moving again here does not upset
  // TearDown.
  std::filesystem::current_path(start);
  EXPECT_EQ(Run().kind, Outcome::kWaitingForKey);
  // The system reports the current directory with links resolved, so home is resolved as well
  // before comparing.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(home));
  EXPECT_EQ(shell::UserProgramsDef.Items[0], "Start 0");
}

}  // namespace
}  // namespace bwq::testing
