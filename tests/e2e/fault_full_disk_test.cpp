// A disk that fills up while a program writes: the editors end with the
// run-time error of a failed write and keep every byte written before it,
// and a copy that does not fit is reported and leaves no half file behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/fault_fixture.h"

namespace bwq::testing {
namespace {

using rig::Key;
using rig::PtyTerminal;

void ExpectDiskFullEnd(PtyTerminal& term) {
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
  EXPECT_EQ(status.code, 101) << term.Dump();
  EXPECT_TRUE(term.HasText("Runtime error 101 at ")) << term.Dump();
  EXPECT_EQ(term.TerminalProblems(), "");
}

class FullDiskTest : public FaultTest {};

struct DefaultFileCase {
  const char* program;
  const char* file;  // as the editor creates it
  long long limit;   // the bytes that fit on the disk
  friend void PrintTo(const DefaultFileCase& c, std::ostream* os) {
    *os << c.program << " " << c.limit;
  }
};

class FullDiskDefaultFileTest : public FaultTest,
                                public ::testing::WithParamInterface<DefaultFileCase> {};

TEST_P(FullDiskDefaultFileTest, EndsWithErrorAndKeepsWhatWasWritten) {
  const DefaultFileCase& c = GetParam();
  std::string full = RecordBytes(DefaultConfig());
  if (std::string(c.program) == "quenmenu") {
    full.clear();
    for (int i = 0; i < 15; ++i) full += RecordBytes(DefaultMenuItem());
  }
  rig::ProgramOptions options = Program(c.program);
  options.file_size_limit = c.limit;
  PtyTerminal term(options);
  ASSERT_TRUE(term.Started()) << term.Error();
  ExpectDiskFullEnd(term);
  // The records before the one that did not fit, and as much of that one
  // as the disk took.
  EXPECT_EQ(ReadAll(dir_ / c.file), full.substr(0, static_cast<std::size_t>(c.limit)));
}

INSTANTIATE_TEST_SUITE_P(Editors, FullDiskDefaultFileTest,
                         ::testing::Values(
                             // six whole records and part of the seventh
                             DefaultFileCase{"quenmenu", "bwquen.mnu", 6 * 147 + 50},
                             DefaultFileCase{"quenmenu", "bwquen.mnu", 0},
                             DefaultFileCase{"quencfg", "bwquen.CFG", 100}));

TEST_F(FullDiskTest, MenuEditorKeepsEarlierEditWhenALaterRecordDoesNotFit) {
  // The file is there at full size; the disk takes nothing past record 5.
  const std::string before = MenuFile();
  WriteAll(dir_ / "BWQuen.Mnu", before);
  rig::ProgramOptions options = Program("quenmenu");
  options.file_size_limit = 5 * 147;
  PtyTerminal term(options);
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitForText("Menu Item : 1 of 15")) << term.Dump();
  term.Send("aFirst edit\r");
  ASSERT_TRUE(term.WaitForText("<A> Display Name: \"First edit\"")) << term.Dump();
  term.SendKey(Key::kF3);
  ASSERT_TRUE(term.WaitForText("Delete Which Item: ")) << term.Dump();
  term.Send("10\r");
  ExpectDiskFullEnd(term);

  std::string expected = before;
  MenuItemRecord first;
  std::copy_n(before.begin(), MenuItemRecord::kSize, first.bytes.begin());
  first.SetDisplayName("First edit");
  expected.replace(0, MenuItemRecord::kSize, RecordBytes(first));
  EXPECT_EQ(ReadAll(dir_ / "BWQuen.Mnu"), expected);
}

TEST_F(FullDiskTest, ConfigEditorEndsOnAFullDiskAndLeavesTheRecord) {
  const std::string before = ConfigFile("B:\\");
  WriteAll(dir_ / "BWQuen.CFG", before);
  rig::ProgramOptions options = Program("quencfg");
  options.file_size_limit = 0;
  PtyTerminal term(options);
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitForText("<N> Sysops Name: ")) << term.Dump();
  term.Send("nSomebody Else\r");
  ExpectDiskFullEnd(term);
  EXPECT_EQ(ReadAll(dir_ / "BWQuen.CFG"), before);
}

// The copy dialog of DOS Utils under a file-size limit (the process's, as a
// full disk would), for copy and for move (GetParam: keep the file).
class FullDiskCopyFixture : public FaultTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The shell with drive B on the board's directory and C on OTHER, which
  // may write limit bytes to a file.
  rig::ProgramOptions Shell(long long limit) {
    fs::create_directory(dir_ / "OTHER");
    rig::ProgramOptions options = Program("bwquen35");
    options.env[0].second = "B=" + dir_.string() + ";C=" + (dir_ / "OTHER").string();
    options.file_size_limit = limit;
    return options;
  }
  // Copies (or moves) B:\BIG.DAT to dest through "Copy A File", up to the
  // failure the dialog reports.
  static void CopyUntilItFails(PtyTerminal& term, bool keep, const std::string& dest) {
    WaitForMainScreen(term);
    term.Send("d");
    ASSERT_TRUE(term.WaitForText("< Utilities Menu >")) << term.Dump();
    term.SendKey(Key::kDown);
    term.SendKey(Key::kEnter);
    ASSERT_TRUE(term.WaitForText(" Keep File After Copy <Y/N>?")) << term.Dump();
    term.Send(keep ? "y\r" : "n\r");
    ASSERT_TRUE(term.WaitForText(" Enter Path & File Name to Copy:")) << term.Dump();
    term.Send("B:\\BIG.DAT\r");
    ASSERT_TRUE(term.WaitForText(" Enter Path & New(or Same) File Name To Copy To:"))
        << term.Dump();
    term.Send(dest + "\r");
    ASSERT_TRUE(term.WaitForText(" Copy Failed !!! ")) << term.Dump();
  }
  // The dialog runs to its end, the menu is back, and the shell ends cleanly.
  static void ReturnToTheMenuAndEnd(PtyTerminal& term) {
    term.Send("\r");
    ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText("Copy Failed"); })) << term.Dump();
    EXPECT_TRUE(term.HasText("< Utilities Menu >")) << term.Dump();
    term.Signal(SIGTERM);
    EXPECT_TRUE(term.WaitExit().ended);
    EXPECT_EQ(term.TerminalProblems(), "");
  }
};

// Copy, and move to another drive (which copies and then erases), of a file
// larger than the space left.
class FullDiskCopyTest : public FullDiskCopyFixture {};

TEST_P(FullDiskCopyTest, FailsAndLeavesNoPartialCopy) {
  WriteDataFiles();
  const std::string source = PatternBytes(100000, 5);
  WriteAll(dir_ / "big.dat", source);
  PtyTerminal term(Shell(30000));
  ASSERT_NO_FATAL_FAILURE(CopyUntilItFails(term, GetParam(), "C:\\COPY.DAT"));
  EXPECT_FALSE(term.HasText("Successfully")) << term.Dump();
  EXPECT_EQ(ReadAll(dir_ / "big.dat"), source);
  EXPECT_TRUE(fs::is_empty(dir_ / "OTHER"));
  ReturnToTheMenuAndEnd(term);
}

INSTANTIATE_TEST_SUITE_P(KeepOrMove, FullDiskCopyTest, ::testing::Bool());

// A file-size limit stops a copy of 2 MB over a file of 3000 bytes: the
// write fails instead of the signal ending the shell, and the old file is
// kept as it was, for copy and move.
class FullDiskOverwriteTest : public FullDiskCopyFixture {};

TEST_P(FullDiskOverwriteTest, KeepsTheOldDestinationAndTheShellGoesOn) {
  WriteDataFiles();
  const std::string source = PatternBytes(2 << 20, 9);
  const std::string old = PatternBytes(3000, 3);
  WriteAll(dir_ / "big.dat", source);
  rig::ProgramOptions options = Shell(500000);
  WriteAll(dir_ / "OTHER" / "keep.txt", old);
  PtyTerminal term(options);
  ASSERT_NO_FATAL_FAILURE(CopyUntilItFails(term, GetParam(), "C:\\KEEP.TXT"));
  EXPECT_EQ(ReadAll(dir_ / "OTHER" / "keep.txt"), old);
  EXPECT_EQ(ReadAll(dir_ / "big.dat"), source);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "OTHER")) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"keep.txt"});
  ReturnToTheMenuAndEnd(term);
}

INSTANTIATE_TEST_SUITE_P(KeepOrMove, FullDiskOverwriteTest, ::testing::Bool());

}  // namespace
}  // namespace bwq::testing
