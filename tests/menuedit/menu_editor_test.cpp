/*
 * Runs the menu editor on typed keys and checks what it leaves on the screen, in bwquen.mnu and as
 * its exit code. A test writes a menu file, queues its keys and then starts the editor. The run
 * ends either waiting, once the keys are used up, or with a code. A later run in the same test
 * starts anew on item 1 but finds the file as the run before left it. Most file checks compare
 * every byte, so changes outside the intended field are noticed.
 */
#include "menuedit/menu_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/records.h"
#include "platform/keys.h"
#include "tests/support/editor_fixture.h"

namespace bwq::testing {
namespace {

// The file is a plain row of records of this size without a header; 15 of them make 2205 bytes, so
// one takes 147.
constexpr std::size_t kRecord = MenuItemRecord::kSize;

// Item n (1-based) with texts of its own and patterned tails and Reserved
// bytes, so that every byte the editor must keep is distinct.
MenuItemRecord NumberedItem(int n) {
  MenuItemRecord item;
  // The pattern must go in before the texts. Each setter then writes over its part, and the bytes
  // behind a short text stay patterned. The seed is cut to eight bits, but as 31 is odd, it
  // repeats only after 256 items.
  Bytes pattern = Pattern(kRecord, static_cast<uint8_t>(n * 31));
  std::copy(pattern.begin(), pattern.end(), item.bytes.begin());
  item.SetDisplayName("Prog " + std::to_string(n));
  item.SetFilePath("c:\\p" + std::to_string(n));
  // Not "p" + ...: GCC 12 warns falsely of overlap at -O3.
  item.SetFileName(std::string(1, 'p').append(std::to_string(n)).append(".exe"));
  item.SetParameters("/x");
  // Even items pause and odd ones do not, so neighbouring items also differ in this flag.
  item.SetPauseAfter(n % 2 == 0);
  item.SetBatchStart(false);
  return item;
}

// The count is not held to the limit of 15, so a test can also build a file that is too long.
Bytes MenuFileOf(int items) {
  Bytes bytes;
  for (int n = 1; n <= items; ++n) {
    MenuItemRecord item = NumberedItem(n);
    bytes.insert(bytes.end(), item.bytes.begin(), item.bytes.end());
  }
  return bytes;
}

// Items count from 1 here, as on the screen: item 13 starts at byte 12 * 147 = 1764. The file must
// hold at least n whole records.
MenuItemRecord RecordOf(const Bytes& file, int n) {
  MenuItemRecord item;
  std::copy_n(file.begin() + static_cast<long>((n - 1) * kRecord), kRecord, item.bytes.begin());
  return item;
}

class MenuEditorTest : public EditorTest {
 protected:
  RunResult Run() { return RunEditor(menuedit::RunMenuEditor); }
  void Type(const std::string& keys) { host_.device.Type(keys); }
  // Sends a key that has a scan code instead of a character. The code may equal that of a letter,
  // as Home's 71 equals "G", and the editor has to tell the two apart.
  void TypeF(uint8_t scan) { host_.device.TypeExtended(scan); }
};

TEST_F(MenuEditorTest, FirstRunCreatesTheDefaultFileAndShowsItsFirstItem) {
  // This device has to be in place before the run, because it measures how long a text stands on
  // the screen while the editor pauses.
  PauseWatchingDevice device(host_.time);
  host_.UseDevice(device);
  RunResult result = RunEditor(menuedit::RunMenuEditor);
  // Waiting means that the editor has reached a prompt with no keys left. The screen checks below
  // make sense only in that state, hence ASSERT.
  ASSERT_TRUE(result.waiting);
  EXPECT_EQ(device.MsShowing("Bwquen.Mnu Not Found Creating File..."), 700);

  EXPECT_TRUE(InsideIs(
      9, {" Menu Item : 1 of 15", " <A> Display Name: \" PcTools 6.0\"",
          " <B> File Path: c:\\pctools", " <C> File Name: pcshell.exe",
          " <D> Command Line Parameters:", " <E> Pause Y/N: No", " <G> Batch File Start: No"}));

  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"bwquen.mnu"});
  Bytes file = ReadBytes("bwquen.mnu");
  ASSERT_EQ(file.size(), 2205u);
  for (int n = 1; n <= 15; ++n) {
    const auto* r = file.data() + (n - 1) * kRecord;
    SCOPED_TRACE(n);
    // Each text begins with its length byte: 0x0c is 12, the length of " PcTools 6.0" with its
    // leading blank, so 13 bytes are compared.
    EXPECT_EQ(std::string(r, r + 13), std::string("\x0c PcTools 6.0"));
    // The literal is split after \x0a because a hex escape takes every hex digit that follows, and
    // the "c" of the path would become part of it.
    EXPECT_EQ(std::string(r + 31, r + 42), std::string("\x0a"
                                                       "c:\\pctools"));
    EXPECT_EQ(std::string(r + 62, r + 74), std::string("\x0b"
                                                       "pcshell.exe"));
    // The default parameters are two blanks, not an empty text. The screen cannot show this, as
    // row 13 reads the same either way.
    EXPECT_EQ(std::string(r + 93, r + 96), std::string("\x02  "));
    EXPECT_EQ(r[124], 0);
    EXPECT_EQ(r[125], 0);
    // All 15 records equal the first in every byte, so the unused bytes behind the texts are the
    // same throughout as well.
    EXPECT_TRUE(std::equal(r, r + kRecord, file.data()));
  }
}

// Inside row 9 shows "Menu Item : ..." at column 2 behind a blank; InsideRow
// keeps that leading blank, so the expected rows below start with one.
TEST_F(MenuEditorTest, DrawsTheHeaderItemLinesAndPromptOfAnExistingFile) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  RunResult result = Run();
  ASSERT_TRUE(result.waiting);
  EXPECT_EQ(ScreenText(2, 5, 3), "┌──");
  EXPECT_NE(ScreenRow(2).find("[ Make Menu Item For BWQuen 3.5 ]"), std::string::npos);
  EXPECT_NE(ScreenRow(22).find("└─[ F1: Help ]  [ F2 Add An Item ]  [ F3 Delete An Item ]"),
            std::string::npos);
  EXPECT_TRUE(InsideIs(1, {"", std::string(19, ' ') + " ╔═════════════════════════════════╗",
                           std::string(19, ' ') + " ║   Change A Menu Item Of BWQuen  ║",
                           std::string(19, ' ') + " ║   Programs of the Sysop's Menu  ║",
                           std::string(19, ' ') + " ╚═════════════════════════════════╝",
                           std::string(19, ' ') + "      For BWQUEN35 Version 3.50"}));
  EXPECT_EQ(
      InsideRow(7), "      " + [] {
        // The line character takes several bytes in UTF-8, so the rule is joined from 60 copies
        // instead of being filled with a single char.
        std::string rule;
        for (int i = 0; i < 60; ++i) rule += "═";
        return rule;
      }());
  EXPECT_TRUE(InsideIs(
      8, {" ** Maximum Allowable Menu Items is 15 **", " Menu Item : 1 of 15",
          " <A> Display Name: \"Prog 1\"", " <B> File Path: c:\\p1", " <C> File Name: p1.exe",
          " <D> Command Line Parameters: /x", " <E> Pause Y/N: No", " <G> Batch File Start: No",
          " <Q> Quit", "", " Command ==>"}));
  EXPECT_EQ(Screen().CursorRow(), kInsideTop + 17);
  // " Command ==>" fills twelve columns and a blank follows, so the cursor stands 13 columns right
  // of the inside's first one.
  EXPECT_EQ(Screen().CursorCol(), kInsideLeft + 13);
  // Header in yellow, item lines in the window's light cyan on blue.
  EXPECT_EQ(Screen().Attr(kInsideTop + 2, kInsideLeft + 20), 0x1E);
  EXPECT_EQ(Screen().Attr(kInsideTop + 8, kInsideLeft + 1), 0x1B);
  // Backdrop around the window.
  EXPECT_EQ(Screen().Char(1, 1), 178);
  EXPECT_EQ(Screen().Attr(1, 1), 7);
  // Opening and showing a file must not write to it.
  EXPECT_EQ(ReadBytes("bwquen.mnu"), MenuFileOf(15));
}

TEST_F(MenuEditorTest, OpensAnExistingFileWhateverTheCaseOfItsName) {
  WriteBytes("BWQUEN.MNU", MenuFileOf(15));
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(10), " <A> Display Name: \"Prog 1\"");
  // The file is found under its own spelling, and no second one in lower case is created beside
  // it.
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"BWQUEN.MNU"});
}

// The steps wrap at the number of records in the file, not at the limit of 15, which is why the
// same keys are tried on a file of four.
TEST_F(MenuEditorTest, PlusAndMinusWrapAroundTheRecordCount) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  Type("-");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 15 of 15");
  EXPECT_EQ(InsideRow(10), " <A> Display Name: \"Prog 15\"");
  Type("-+");  // every run starts on item 1
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 1 of 15");
  EXPECT_EQ(InsideRow(10), " <A> Display Name: \"Prog 1\"");
  Type("+++-");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 3 of 15");

  WriteBytes("bwquen.mnu", MenuFileOf(4));
  Type("-");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 4 of 4");
  // From item 1 the four steps back go to 4, 3, 2 and 1, and the plus then leads to 2.
  Type("----+");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 2 of 4");
}

// One command with its answer, the place where the text is stored and the line that shows it.
struct TextCase {
  std::string keys;    // command and answer
  std::size_t offset;  // of the field
  std::string stored;
  int row;  // of the item line
  std::string shown;
  // GoogleTest calls this to name the parameter in its output; the typed keys tell the cases
  // apart.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.keys; }
};

class MenuTextFieldTest : public MenuEditorTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(MenuTextFieldTest, StoresTheAnswerCutToThirtyInTheCurrentItem) {
  const TextCase& c = GetParam();
  WriteBytes("bwquen.mnu", MenuFileOf(3));
  Bytes before = ReadBytes("bwquen.mnu");
  // The plus moves to item 2 first. An edit that always wrote to the first record would otherwise
  // go unnoticed.
  Type("+" + c.keys + "\r");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 2 of 3");
  EXPECT_EQ(InsideRow(c.row), c.shown);

  Bytes after = ReadBytes("bwquen.mnu");
  ASSERT_EQ(after.size(), before.size());
  Bytes expected = before;
  // Item 2 starts at byte 147, so its file path, at 31 in the record, has its length byte at 178.
  // Only that byte and the new characters may change. After an empty answer the length is 0 and
  // the old characters are still there.
  const std::size_t at = kRecord + c.offset;
  expected[at] = static_cast<uint8_t>(c.stored.size());
  std::copy(c.stored.begin(), c.stored.end(), expected.begin() + static_cast<long>(at + 1));
  EXPECT_EQ(after, expected);  // tails of the field, other fields and items as they were
}

// Forty different characters, ten more than a field holds, so the cut shows exactly where it was
// made.
const std::string k40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
INSTANTIATE_TEST_SUITE_P(
    Fields, MenuTextFieldTest,
    ::testing::Values(TextCase{"A" + k40, 0, k40.substr(0, 30), 10,
                               " <A> Display Name: \"" + k40.substr(0, 30) + "\""},
                      TextCase{"a Editor", 0, " Editor", 10, " <A> Display Name: \" Editor\""},
                      TextCase{"A", 0, "", 10, " <A> Display Name: \"\""},
                      TextCase{"b" + k40, 31, k40.substr(0, 30), 11,
                               " <B> File Path: " + k40.substr(0, 30)},
                      TextCase{"B", 31, "", 11, " <B> File Path:"},
                      TextCase{"C" + k40.substr(0, 30), 62, k40.substr(0, 30), 12,
                               " <C> File Name: " + k40.substr(0, 30)},
                      TextCase{"d-x -y", 93, "-x -y", 13, " <D> Command Line Parameters: -x -y"}));

// An answer longer than the room behind the prompt wraps, and one that
// reaches the window's last row scrolls its inside: the next pass still
// shows the whole screen as it was.
TEST_F(MenuEditorTest, ALongAnswerThatScrollsTheWindowLeavesTheScreenIntact) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  ASSERT_TRUE(Run().waiting);
  std::vector<std::string> screen_before;
  for (int r = 1; r <= 25; ++r) screen_before.push_back(ScreenRow(r));

  for (std::size_t length : {60u, 255u}) {
    SCOPED_TRACE(length);
    Type("A");
    Type(std::string(length, 'x'));
    // The first return ends the long answer. The second command gives the item its old name back,
    // so the screen can be compared with the one taken before.
    Type("\rAProg 1\r");
    ASSERT_TRUE(Run().waiting);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenRow(r), screen_before[r - 1]) << "row " << r;
    EXPECT_EQ(Screen().CursorRow(), kInsideTop + 17);
    EXPECT_EQ(Screen().CursorCol(), kInsideLeft + 13);
  }
}

// One command with its answer, the flag's place in the record and the line that shows it.
struct FlagCase {
  std::string keys;
  std::size_t offset;
  bool stored;
  int row;
  std::string shown;
  friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.keys; }
};

class MenuFlagTest : public MenuEditorTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(MenuFlagTest, IsYesOnlyForAnAnswerStartingWithY) {
  const FlagCase& c = GetParam();
  MenuItemRecord item = NumberedItem(1);
  // An answer is stored as 1 or 0, so starting from 2 makes the write visible in both cases. The
  // flag that was not asked for must still be 2 afterwards.
  item.bytes[MenuItemRecord::kPauseAfter] = 2;  // any non-zero byte reads as yes
  item.bytes[MenuItemRecord::kBatchStart] = 2;
  WriteBytes("bwquen.mnu", Bytes(item.bytes.begin(), item.bytes.end()));
  Type(c.keys + "\r");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(c.row), c.shown);
  Bytes expected(item.bytes.begin(), item.bytes.end());
  expected[c.offset] = c.stored ? 1 : 0;
  EXPECT_EQ(ReadBytes("bwquen.mnu"), expected);
}

// Only the first character counts: "Yes" is a yes, while " yes" with a blank in front is a no, as
// is an empty answer.
INSTANTIATE_TEST_SUITE_P(
    Flags, MenuFlagTest,
    ::testing::Values(FlagCase{"Ey", 124, true, 14, " <E> Pause Y/N: Yes"},
                      FlagCase{"eYes", 124, true, 14, " <E> Pause Y/N: Yes"},
                      FlagCase{"En", 124, false, 14, " <E> Pause Y/N: No"},
                      FlagCase{"E yes", 124, false, 14, " <E> Pause Y/N: No"},
                      FlagCase{"E", 124, false, 14, " <E> Pause Y/N: No"},
                      FlagCase{"gY", 125, true, 15, " <G> Batch File Start: Yes"},
                      FlagCase{"Gx", 125, false, 15, " <G> Batch File Start: No"},
                      FlagCase{"G", 125, false, 15, " <G> Batch File Start: No"}));

TEST_F(MenuEditorTest, KeysThatAreNoCommandsAreDroppedSilently) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  ASSERT_TRUE(Run().waiting);
  std::vector<std::string> screen_before;
  for (int r = 1; r <= 25; ++r) screen_before.push_back(ScreenRow(r));

  // F is among them because the commands go from E straight to G. Return and blank must do nothing
  // here either.
  Type("FHIJKLMNOPfhp0123456789;*\r ");
  // The scan codes of Home (71, "G"), F10 (68, "D"), F7 (65, "A") and F4 are
  // no letters.
  for (uint8_t scan : {key::kHome, key::kF10, key::kF7, key::kF4, key::kUp}) TypeF(scan);
  ASSERT_TRUE(Run().waiting);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenRow(r), screen_before[r - 1]) << "row " << r;
  // Silently means without a bell as well.
  EXPECT_EQ(host_.device.bells, 0);
  EXPECT_EQ(ReadBytes("bwquen.mnu"), MenuFileOf(15));
}

// Another editor holds the record: the row under the main window says so
// within 100 ms, counting, and Esc gives the wait up without writing; the
// row's backdrop comes back.
TEST_F(MenuEditorTest, AWaitForTheRecordIsShownAndEscGivesItUp) {
  WriteBytes("bwquen.mnu", MenuFileOf(12));
  // The run is passed as a function so that the helper can start the editor itself while the
  // record is held. The held part is the first record, which the command "a" would change.
  ExpectLockWaitShownAndGivenUp(
      "bwquen.mnu", kRecord, [&] { return Run(); }, "aNew Name\r", "Menu item 1");
}

TEST_F(MenuEditorTest, AddAppendsTheNewItemAndShowsItemOne) {
  WriteBytes("bwquen.mnu", MenuFileOf(12));
  TypeF(key::kF2);
  Type("Y\r");
  // The keys end after the confirmation, so this run stops at the first question with the window
  // still open. The number 13 is the one the new item would get. Nothing has been added yet, and
  // the next run starts with 12 items again.
  ASSERT_TRUE(Run().waiting);
  EXPECT_NE(ScreenRow(5).find("═ Add A User ═"), std::string::npos);
  EXPECT_EQ(ScreenText(6, 6, 58), " Record Number: 13");
  EXPECT_EQ(ScreenText(7, 6, 58), " Display Name:");

  TypeF(key::kF2);
  // The answers follow the order of the questions: name, path, file name, parameters, pause and
  // batch start. The name is longer than its field and gets cut to 30.
  Type("y\r" + k40 + "\rd:\\tools\rtool.com\r-a -b\ryes\rno\r");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 1 of 13");
  EXPECT_EQ(InsideRow(10), " <A> Display Name: \"Prog 1\"");

  Bytes file = ReadBytes("bwquen.mnu");
  ASSERT_EQ(file.size(), 13 * kRecord);
  // Adding must leave the twelve items before it untouched.
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 12 * kRecord, MenuFileOf(12).begin()));
  MenuItemRecord added = RecordOf(file, 13);
  EXPECT_EQ(added.DisplayName(), k40.substr(0, 30));
  EXPECT_EQ(added.FilePath(), "d:\\tools");
  EXPECT_EQ(added.FileName(), "tool.com");
  EXPECT_EQ(added.Parameters(), "-a -b");
  EXPECT_EQ(added.bytes[MenuItemRecord::kPauseAfter], 1);
  EXPECT_EQ(added.bytes[MenuItemRecord::kBatchStart], 0);
}

TEST_F(MenuEditorTest, AddOverwritesBytesAfterTheLastWholeItem) {
  Bytes bytes = MenuFileOf(12);
  // Fifty bytes are less than a record, so the file still counts as 12 items, with 1764 bytes of
  // whole records and a rest.
  Bytes tail = Pattern(50, 99);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  WriteBytes("bwquen.mnu", bytes);
  Type("+A x\r");  // an edit leaves the partial record alone
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 2 of 12");
  Bytes edited = ReadBytes("bwquen.mnu");
  ASSERT_EQ(edited.size(), bytes.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), edited.end() - 50));

  TypeF(key::kF2);
  // After the name, five empty answers go to the path, the file name, the parameters and the two
  // flags.
  Type("Y\rnew\r\r\r\r\r\r");
  ASSERT_TRUE(Run().waiting);
  Bytes file = ReadBytes("bwquen.mnu");
  // The new item starts at byte 1764, where the rest began, and not at the end of the file. Its
  // 147 bytes cover the 50 old ones, so the file ends on a whole record.
  ASSERT_EQ(file.size(), 13 * kRecord);
  EXPECT_EQ(RecordOf(file, 13).DisplayName(), "new");
  EXPECT_EQ(InsideRow(9), " Menu Item : 1 of 13");
}

TEST_F(MenuEditorTest, AddAnsweredNoWritesNothingAndShowsItemOne) {
  WriteBytes("bwquen.mnu", MenuFileOf(12));
  // Two steps forward first, so that the return to item 1 after the refusal can be seen.
  Type("++");
  TypeF(key::kF2);
  Type("n\r");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 1 of 12");
  EXPECT_EQ(ReadBytes("bwquen.mnu"), MenuFileOf(12));
}

TEST_F(MenuEditorTest, AddOnAFullFileShowsTheFullWindowAndWritesNothing) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  Type("+");
  TypeF(key::kF2);
  Type("Y\r");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(ScreenText(6, 6, 58), " The Configurable Items DataBase Is Full !!");
  EXPECT_EQ(ScreenText(7, 6, 58), " The Maximum Allowable Configurable Menu Items Is 15");
  EXPECT_EQ(ScreenText(8, 6, 58), " Please Consult The Users Manual.");
  EXPECT_EQ(ScreenText(9, 6, 58), "");
  EXPECT_EQ(ScreenText(10, 6, 58), " <<< Press Any Key To Continue >>>");
  // 0xC9 is the upper left corner of a double frame in the PC character set.
  EXPECT_EQ(Screen().Char(5, 5), 0xC9);

  // The key that closes the window is consumed whole: Home's scan code would
  // otherwise be taken as G.
  TypeF(key::kF2);
  Type("y\r");
  TypeF(key::kHome);
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 1 of 15");
  // An empty prompt shows that no command was started by what is left of the closing key.
  EXPECT_EQ(InsideRow(18), " Command ==>");
  EXPECT_EQ(ReadBytes("bwquen.mnu"), MenuFileOf(15));
}

// With 16 items a test for exactly 15 would let one more in, so the limit has to hold for any
// count from 15 up.
TEST_F(MenuEditorTest, AddOnAFileOverTheLimitIsRefusedToo) {
  WriteBytes("bwquen.mnu", MenuFileOf(16));
  TypeF(key::kF2);
  Type("Y\r");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(ScreenText(6, 6, 58), " The Configurable Items DataBase Is Full !!");
  EXPECT_EQ(ReadBytes("bwquen.mnu"), MenuFileOf(16));
}

// Inactivating keeps the record in its place, so the items behind it keep their numbers and the
// count stays at 15.
TEST_F(MenuEditorTest, InactivateOverwritesTheChosenItemAndShowsIt) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  TypeF(key::kF3);
  Type("4\r");
  ASSERT_TRUE(Run().waiting);
  EXPECT_TRUE(InsideIs(9, {" Menu Item : 4 of 15", " <A> Display Name: \"Item Inactive\"",
                           " <B> File Path:", " <C> File Name:", " <D> Command Line Parameters:",
                           " <E> Pause Y/N: No", " <G> Batch File Start: No"}));

  Bytes expected = MenuFileOf(15);
  MenuItemRecord fourth = NumberedItem(4);  // its own Reserved bytes stay
  // The expected record is built from the patterned item, so bytes that MakeInactive leaves alone
  // must also have survived in the file.
  MakeInactive(fourth);
  std::copy(fourth.bytes.begin(), fourth.bytes.end(), expected.begin() + 3 * kRecord);
  EXPECT_EQ(ReadBytes("bwquen.mnu"), expected);
}

class MenuInactivateRefusedTest : public MenuEditorTest,
                                  public ::testing::WithParamInterface<std::string> {};

TEST_P(MenuInactivateRefusedTest, WritesNothingAndStaysOnTheCurrentItem) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  // Item 2 is made current so that staying there differs from going back to item 1.
  Type("+");
  TypeF(key::kF3);
  Type(GetParam() + "\r");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 2 of 15");
  EXPECT_EQ(InsideRow(10), " <A> Display Name: \"Prog 2\"");
  EXPECT_EQ(ReadBytes("bwquen.mnu"), MenuFileOf(15));
}

// 0 and 16 lie just outside the 15 items. "4x" must not be taken as 4, and the twenty nines are
// too large for a 64-bit number.
INSTANTIATE_TEST_SUITE_P(Numbers, MenuInactivateRefusedTest,
                         ::testing::Values("0", "16", "-1", "x", "", "4x", "99999999999999999999"));

TEST_F(MenuEditorTest, F1OpensTheHelpScreenAndSemicolonDoesNot) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  // The character ";" has the code 59, which is also the scan code of F1. It must not open the
  // help, and the last part of the test tries it alone.
  Type(";");
  TypeF(key::kF1);
  ASSERT_TRUE(Run().waiting);
  EXPECT_NE(ScreenRow(2).find("─[ Ravolet Help Screen ]─"), std::string::npos);
  EXPECT_EQ(ScreenText(3, 3, 73), "<A> This is the name that you want to appear on the menu.");
  EXPECT_EQ(ScreenText(10, 3, 73),
            "<F> This is the path to BWQUEN. It should be the same for all records");
  EXPECT_EQ(ScreenText(20, 3, 73), "F3  This will allow you to inactivate a record.");
  EXPECT_EQ(ScreenText(21, 3, 73), "<<< Press Any Key To Continue >>>");
  EXPECT_EQ(Screen().Attr(21, 3), 0x0B);
  EXPECT_EQ(Screen().Attr(3, 3), 0x0E);

  TypeF(key::kF1);
  // The key that closes the help is used up by it and does not reach the command prompt.
  Type("x");  // closes the help
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(InsideRow(9), " Menu Item : 1 of 15");
  EXPECT_EQ(ScreenRow(2).find("Ravolet"), std::string::npos);

  Type(";");
  ASSERT_TRUE(Run().waiting);
  EXPECT_EQ(ScreenRow(2).find("Ravolet"), std::string::npos);
}

class MenuQuitTest : public MenuEditorTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MenuQuitTest, EndsWithCodeZeroOnABlackScreen) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  Type(GetParam());
  RunResult result = Run();
  EXPECT_FALSE(result.waiting);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.report, "");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenRow(r), "") << "row " << r;
  // The mask keeps the background colour of the attribute, and 0 there is black.
  EXPECT_EQ(Screen().Attr(1, 1) & 0x70, 0);
  EXPECT_EQ(ReadBytes("bwquen.mnu"), MenuFileOf(15));
}

// The third key is Esc, which ends the editor just as the letter does in either case.
INSTANTIATE_TEST_SUITE_P(Keys, MenuQuitTest, ::testing::Values("Q", "q", "\x1b"));

TEST_F(MenuEditorTest, AnEmptyFileEndsWithTheRunTimeErrorOfAReadPastTheEnd) {
  WriteBytes("bwquen.mnu", {});
  RunResult result = Run();
  EXPECT_EQ(result.code, 100);
  // Only the start of the report is compared; rfind with position 0 looks for the text there and
  // nowhere else. What follows "at" is left open.
  EXPECT_EQ(result.report.rfind("Runtime error 100 at ", 0), 0u) << result.report;
  // An empty file is not filled with the default items, unlike a missing one.
  EXPECT_EQ(ReadBytes("bwquen.mnu").size(), 0u);
}

TEST_F(MenuEditorTest, ANameThatCannotBeOpenedIsReportedAndLeftAlone) {
  // A directory of that name exists for every user, root included.
  std::filesystem::create_directory("bwquen.mnu");
  RunResult result = Run();
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(InsideRow(1), " Problem Locating Bwquen.Mnu File  Program Halting...");
  // The directory must neither be replaced by a new menu file nor get one beside it.
  EXPECT_TRUE(std::filesystem::is_directory("bwquen.mnu"));
  EXPECT_EQ(DirectoryNames().size(), 1u);
}

TEST_F(MenuEditorTest, AFileWithoutRightsIsReportedAndLeftAlone) {
  WriteBytes("bwquen.mnu", MenuFileOf(15));
  // Reading is still allowed with these rights but writing is not. The editor has to give up at
  // the start instead of showing items it could not store.
  chmod("bwquen.mnu", 0444);
  RunResult result = Run();
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(InsideRow(1), " Problem Locating Bwquen.Mnu File  Program Halting...");
  EXPECT_EQ(ReadBytes("bwquen.mnu"), MenuFileOf(15));
}

}  // namespace
}  // namespace bwq::testing
