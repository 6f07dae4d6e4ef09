/*
 * Runs the configuration editor on a test host and checks what it leaves on the screen and in the
 * file. A test usually writes bwquen.CFG, queues keys, calls Run and then compares screen rows and
 * file bytes. A result with waiting set means that the editor still wants a key after the queued
 * ones; otherwise it has ended and code holds its exit code. SampleFile gives the same bytes at
 * each call, so a fresh one serves as the expected content.
 */
#include "cfgedit/config_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/records.h"
#include "platform/keys.h"
#include "tests/support/editor_fixture.h"

namespace bwq::testing {
namespace {

constexpr std::size_t kRecord = ConfigRecord::kSize;

// A record with texts of its own over patterned bytes, so that tails and
// Reserved bytes that must be kept are distinct.
ConfigRecord SampleConfig() {
  ConfigRecord config;
  // The pattern must go in before the setters run; copied afterwards, it would wipe out the texts.
  Bytes pattern = Pattern(kRecord, 5);
  std::copy(pattern.begin(), pattern.end(), config.bytes.begin());
  config.SetMessagePath("d:\\board\\msgs");
  config.SetWorkPath("d:\\board\\work");
  config.SetExternalPath("d:\\board\\ext");
  config.SetBbsPath("d:\\board");
  config.SetSysopName("Pat Doe");
  config.SetMenuPath("d:\\shell");
  config.SetDisplayPath("d:\\board\\disp");
  return config;
}

Bytes SampleFile(std::size_t extra = 0) {
  ConfigRecord config = SampleConfig();
  Bytes bytes(config.bytes.begin(), config.bytes.end());
  // Made with another number than the record's pattern, so that bytes moved between record and
  // tail would show up.
  Bytes tail = Pattern(extra, 77);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

class ConfigEditorTest : public EditorTest {
 protected:
  RunResult Run() { return RunEditor(cfgedit::RunConfigEditor); }
  void Type(const std::string& keys) { host_.device.Type(keys); }
};

TEST_F(ConfigEditorTest, FirstRunCreatesTheDefaultFileAndShowsIt) {
  // Takes the place of the host's device to measure how long the message stays up, here 700 ms.
  PauseWatchingDevice device(host_.time);
  host_.UseDevice(device);
  ASSERT_TRUE(RunEditor(cfgedit::RunConfigEditor).waiting);
  EXPECT_EQ(device.MsShowing("Bwquen.Cfg Not Found Creating File..."), 700);

  EXPECT_TRUE(InsideIs(9, {" <F> Path To Menu: c:\\bw", " <I> Msg Path: c:\\bw\\message",
                           " <J> Work Path: c:\\bw\\work", " <K> Bw Path: c:\\bw",
                           " <L> External Files Path: c:\\bw\\external",
                           " <M> Display Path: c:\\bw\\display", " <N> Sysops Name: Joe Smith"}));

  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"bwquen.CFG"});
  Bytes file = ReadBytes("bwquen.CFG");
  ASSERT_EQ(file.size(), 228u);
  // Cuts out the length byte and the text after it, so n is one more than the text's length: 14
  // for the 13 characters of c:\bw\message.
  auto field = [&](std::size_t offset, std::size_t n) {
    return std::string(file.begin() + static_cast<long>(offset),
                       file.begin() + static_cast<long>(offset + n));
  };
  // The literal is split because a hex escape takes in as many hex digits as follow: in one piece,
  // the c of c:\bw would become part of the number.
  EXPECT_EQ(field(0, 14),
            "\x0d"
            "c:\\bw\\message");
  EXPECT_EQ(field(26, 11),
            "\x0a"
            "c:\\bw\\work");
  EXPECT_EQ(field(52, 15),
            "\x0e"
            "c:\\bw\\external");
  EXPECT_EQ(field(78, 6),
            "\x05"
            "c:\\bw");
  EXPECT_EQ(field(104, 10),
            "\x09"
            "Joe Smith");
  EXPECT_EQ(field(135, 6),
            "\x05"
            "c:\\bw");
  EXPECT_EQ(field(166, 14),
            "\x0d"
            "c:\\bw\\display");
}

TEST_F(ConfigEditorTest, DrawsTheHeaderFieldsAndPrompt) {
  WriteBytes("bwquen.cfg", SampleFile());  // the name's case does not matter
  ASSERT_TRUE(Run().waiting);
  EXPECT_NE(ScreenRow(2).find("─[ Config Data For BWQuen 3.5 ]─"), std::string::npos);
  EXPECT_NE(ScreenRow(22).find("└─[ F1- Help Screen ]─"), std::string::npos);
  std::string line;
  // Built in a loop because this character takes several bytes in UTF-8, which the fill
  // constructor of std::string cannot repeat.
  for (int i = 0; i < 36; ++i) line += "═";
  EXPECT_TRUE(InsideIs(1, {"", std::string(19, ' ') + " ╔" + line + "╗",
                           std::string(19, ' ') + " ║  Configuration Data For BWQUEN35   ║",
                           std::string(19, ' ') + " ║  Directories and the Sysop's Name  ║",
                           std::string(19, ' ') + " ╚" + line + "╝",
                           std::string(19, ' ') + "      For BWQUEN35 Version 3.50"}));
  EXPECT_TRUE(
      InsideIs(8, {"", " <F> Path To Menu: d:\\shell", " <I> Msg Path: d:\\board\\msgs",
                   " <J> Work Path: d:\\board\\work", " <K> Bw Path: d:\\board",
                   " <L> External Files Path: d:\\board\\ext", " <M> Display Path: d:\\board\\disp",
                   " <N> Sysops Name: Pat Doe", " <Q> Quit"}));
  EXPECT_EQ(InsideRow(18), " Command ==>");
  EXPECT_EQ(Screen().CursorCol(), kInsideLeft + 13);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"bwquen.cfg"});
  EXPECT_EQ(ReadBytes("bwquen.cfg"), SampleFile());
}

// One command with its answer. The offset is that of the field's length byte, stored is the text
// after cutting, and row and shown give the line expected inside the window.
struct FieldCase {
  std::string keys;  // command and answer
  std::size_t offset;
  std::string stored;
  int row;
  std::string shown;
  // GoogleTest finds this by argument-dependent lookup and names a failing case by its keys
  // instead of dumping the struct's bytes.
  friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.keys; }
};

class ConfigFieldTest : public ConfigEditorTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ConfigFieldTest, StoresTheAnswerCutToTheFieldAndKeepsEveryOtherByte) {
  const FieldCase& c = GetParam();
  WriteBytes("bwquen.CFG", SampleFile(40));  // bytes after the record stay too
  Type(c.keys + "\r");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(c.row), c.shown);
  // Starts from the untouched file and changes just the length byte and the new characters. The
  // rest of an older, longer text must therefore stay: for the empty answer to j, the length
  // becomes 0 and the old path's characters remain behind it.
  Bytes expected = SampleFile(40);
  expected[c.offset] = static_cast<uint8_t>(c.stored.size());
  std::copy(c.stored.begin(), c.stored.end(), expected.begin() + static_cast<long>(c.offset + 1));
  EXPECT_EQ(ReadBytes("bwquen.CFG"), expected);
}

const std::string k30 = "abcdefghijklmnopqrstuvwxyz0123";
const std::string k40 = k30 + "456789ABCD";
// Covers the seven fields, with command letters in both cases. Paths I, J, K and L start 26 bytes
// apart and hold 25 characters, so k30 is cut after its y; F, M and N hold 30, so k40 loses its
// last ten while k30 fits whole. A trailing backslash is stored as typed.
INSTANTIATE_TEST_SUITE_P(
    Fields, ConfigFieldTest,
    ::testing::Values(
        FieldCase{"F" + k40, 135, k30, 9, " <F> Path To Menu: " + k30},
        FieldCase{"i" + k30, 0, k30.substr(0, 25), 10, " <I> Msg Path: " + k30.substr(0, 25)},
        FieldCase{"Jc:\\bw\\work\\", 26, "c:\\bw\\work\\", 11, " <J> Work Path: c:\\bw\\work\\"},
        FieldCase{"j", 26, "", 11, " <J> Work Path:"},
        FieldCase{"K" + k40, 78, k30.substr(0, 25), 12, " <K> Bw Path: " + k30.substr(0, 25)},
        FieldCase{"lE:\\Ext", 52, "E:\\Ext", 13, " <L> External Files Path: E:\\Ext"},
        FieldCase{"M" + k40, 166, k30, 14, " <M> Display Path: " + k30},
        FieldCase{"n" + k30, 104, k30, 15, " <N> Sysops Name: " + k30}));

// A long answer wraps and scrolls the window's inside; the next pass shows
// the whole screen again.
TEST_F(ConfigEditorTest, ALongAnswerThatScrollsTheWindowLeavesTheScreenIntact) {
  WriteBytes("bwquen.CFG", SampleFile());
  ASSERT_TRUE(Run().waiting);
  std::vector<std::string> screen_before;
  for (int r = 1; r <= 25; ++r) screen_before.push_back(ScreenRow(r));

  Type("N");
  Type(std::string(255, 'x'));
  // The name is set back to the sample's, since the screens could not match with the long answer
  // still stored.
  Type("\rNPat Doe\r");
  ASSERT_TRUE(Run().waiting);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenRow(r), screen_before[r - 1]) << "row " << r;
}

// Another editor holds the record: the row under the main window says so
// within 100 ms, counting, and Esc gives the wait up without writing; the
// row's backdrop comes back.
TEST_F(ConfigEditorTest, AWaitForTheRecordIsShownAndEscGivesItUp) {
  WriteBytes("bwquen.CFG", SampleFile());
  // The finished answer makes the editor store the record, which is the step that needs the lock.
  ExpectLockWaitShownAndGivenUp(
      "bwquen.CFG", kRecord, [&] { return Run(); }, "nNew Sysop\r", "The configuration");
}

TEST_F(ConfigEditorTest, OtherKeysChangeNothing) {
  WriteBytes("bwquen.CFG", SampleFile());
  ASSERT_TRUE(Run().waiting);
  std::vector<std::string> screen_before;
  for (int r = 1; r <= 25; ++r) screen_before.push_back(ScreenRow(r));

  // Holds none of the command letters F, I, J, K, L, M, N and Q in either case; an added command
  // must be taken out of this string.
  Type("+-ABCDEGHOPabcegho0123456789;*\r ");
  for (uint8_t scan : {key::kF2, key::kF3, key::kF10, key::kHome}) host_.device.TypeExtended(scan);
  ASSERT_TRUE(Run().waiting);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenRow(r), screen_before[r - 1]) << "row " << r;
  EXPECT_EQ(host_.device.bells, 0);
  EXPECT_EQ(ReadBytes("bwquen.CFG"), SampleFile());
}

TEST_F(ConfigEditorTest, F1OpensTheHelpScreenAndSemicolonDoesNot) {
  WriteBytes("bwquen.CFG", SampleFile());
  // F1 arrives as a zero byte followed by scan code 3Bh, which is also the character code of the
  // semicolon. An editor that looked at the second byte alone would confuse the two, so both are
  // typed here and the semicolon again by itself at the end.
  Type(";");
  host_.device.TypeExtended(key::kF1);
  ASSERT_TRUE(Run().waiting);
  EXPECT_NE(ScreenRow(2).find("─[ BWQuen35 Config Help Screen ]─"), std::string::npos);
  EXPECT_EQ(ScreenText(3, 3, 73), "");
  EXPECT_EQ(ScreenText(4, 3, 73), "");
  EXPECT_EQ(ScreenText(5, 3, 73), "<F> This is the Path to the BWQUEN35 Program.");
  EXPECT_EQ(ScreenText(13, 3, 73), "<M> This is the Sysops name.");
  EXPECT_EQ(ScreenText(14, 3, 73),
            " Do Not add the last backslash.. C:\\BW\\WORK  NOT  C:\\BW\\WORK\\");
  EXPECT_EQ(ScreenText(15, 3, 73), "<<< Press Any Key To Continue >>>");
  EXPECT_EQ(Screen().Attr(15, 3), 0x0B);

  host_.device.TypeExtended(key::kF1);
  host_.device.TypeExtended(key::kHome);  // closes the help, both bytes taken
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(ScreenRow(2).find("Help Screen ]─"), std::string::npos);
  EXPECT_EQ(InsideRow(9), " <F> Path To Menu: d:\\shell");

  Type(";");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(ScreenRow(2).find("Help Screen ]─"), std::string::npos);
  EXPECT_EQ(ReadBytes("bwquen.CFG"), SampleFile());
}

class ConfigQuitTest : public ConfigEditorTest,
                       public ::testing::WithParamInterface<std::string> {};

TEST_P(ConfigQuitTest, EndsWithCodeZeroOnABlackScreen) {
  WriteBytes("bwquen.CFG", SampleFile());
  Type(GetParam());
  RunResult result = Run();
  EXPECT_FALSE(result.waiting);
  EXPECT_EQ(result.code, 0);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenRow(r), "") << "row " << r;
  EXPECT_EQ(ReadBytes("bwquen.CFG"), SampleFile());
}

// Both cases of the letter, and Esc.
INSTANTIATE_TEST_SUITE_P(Keys, ConfigQuitTest, ::testing::Values("Q", "q", "\x1b"));

class ConfigShortFileTest : public ConfigEditorTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ConfigShortFileTest, EndsWithTheRunTimeErrorOfAReadPastTheEnd) {
  Bytes bytes = SampleFile();
  bytes.resize(GetParam());
  WriteBytes("bwquen.CFG", bytes);
  RunResult result = Run();
  EXPECT_EQ(result.code, 100);
  // Tests for a beginning: rfind from position 0 can match nowhere else. The address that follows
  // is left open.
  EXPECT_EQ(result.report.rfind("Runtime error 100 at ", 0), 0u) << result.report;
  EXPECT_EQ(ReadBytes("bwquen.CFG"), bytes);
}

// An empty file, a single byte, and one byte less than the full record of 228. The empty file
// counts as short, not as missing, so no defaults are written into it.
INSTANTIATE_TEST_SUITE_P(Sizes, ConfigShortFileTest, ::testing::Values(0u, 1u, 227u));

TEST_F(ConfigEditorTest, ANameThatCannotBeOpenedIsReportedAndLeftAlone) {
  // A directory takes the name, in capitals, so the open fails although something is there; the
  // editor must not create its default file beside it.
  std::filesystem::create_directory("BWQUEN.CFG");
  RunResult result = Run();
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(InsideRow(1), " Problem Locating Bwquen.Cfg File  Program Halting...");
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"BWQUEN.CFG"});
  EXPECT_TRUE(std::filesystem::is_directory("BWQUEN.CFG"));
}

TEST_F(ConfigEditorTest, AFileWithoutRightsIsReportedAndLeftAlone) {
  WriteBytes("bwquen.CFG", SampleFile());
  // Reading stays allowed, so the failure shows that the editor asks for write access at the
  // start, before a change is typed.
  chmod("bwquen.CFG", 0444);
  RunResult result = Run();
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(InsideRow(1), " Problem Locating Bwquen.Cfg File  Program Halting...");
  EXPECT_EQ(ReadBytes("bwquen.CFG"), SampleFile());
}

}  // namespace
}  // namespace bwq::testing
