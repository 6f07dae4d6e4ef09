// The record editor, headless: the list, the form, checked answers, locks,
// adding, locating and printing; the raw view of a file without a layout;
// the ratio pass.
#include "shell/views/record_editor.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/dos/dos_clock.h"
#include "platform/keys.h"
#include "screen/kit.h"
#include "shell/views/print_list.h"
#include "shell/views/ratio_pass.h"
#include "shell/views/raw_view.h"
#include "shell/views/record_store.h"
#include "tests/platform/other_node_lock.h"
#include "tests/shell/views_fixture.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/fake_dos_clock.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq::shell::views {
namespace {

using namespace bwq::testing;

// The users editor's window: inside rows 4 to 22, columns 5 to 76.
constexpr int kTop = 3;

class RecordEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteFile("USERS.BBS", UsersFile(FiveUsers()));
    dir.Cd("");
    crt::Reset();
    InitWindows();
    ASSERT_TRUE(OpenWindow(3, 4, 21, 74, MakeAttr(11, 1), MakeAttr(10, 4), 5, 8, 2, 0));
    inside = crt::GetWindow();
  }
  void TearDown() override { host.UsePrinter({}); }

  // Row n of the window's inside, trailing blanks dropped.
  std::string Row(int n) {
    std::string text = RowText(kTop + n, inside.left, inside.right);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::string AllRows() {
    std::string all;
    for (int n = 1; n <= inside.Height(); ++n) all += Row(n) + "\n";
    return all;
  }
  // Light blue on cyan: the window's colours swapped.
  bool Highlighted(int n) { return Screen().Attr(kTop + n, inside.left) == 0x39; }
  // Runs the editor on the keys typed so far; the screen as the last key
  // left it (the keys end before Esc leaves the editor).
  void RunUntilKeysEnd(const EditorOptions& options = {}) {
    EXPECT_THROW(RunRecordEditor(layout, options), OutOfKeys);
  }
  void Run(const EditorOptions& options = {}) {
    RunRecordEditor(layout, options);
    EXPECT_EQ(host.device.Pending(), 0u);
    EXPECT_EQ(OpenWindowCount(), 1);
    EXPECT_EQ(crt::GetWindow(), inside);
  }
  std::string File() { return dir.ReadFile("USERS.BBS"); }

  DosTestDir dir;
  HeadlessHost host;
  layout::Layout layout = UsersLayout();
  crt::TextWindow inside;
};

TEST_F(RecordEditorTest, TheListShowsNumberAndKeyAndMovesWithTheKeys) {
  RunUntilKeysEnd();
  // The key and the fields after it that fit whole (Last Call would not).
  EXPECT_EQ(Row(1), " USERS.BBS: 5 records");
  EXPECT_EQ(Row(2), "      Name                            Uploads  Downloads  Sysop");
  EXPECT_EQ(Row(3), "   1  Ann Archer                           10         20  No");
  EXPECT_EQ(Row(4), "   2* Bob Baker                             1          9  No");  // deleted
  EXPECT_EQ(Row(7), "   5  Eve Ember                             2         30  No");
  EXPECT_TRUE(Highlighted(3));
  EXPECT_EQ(Row(19), " Enter Open  F2 Add  F5 Locate  F7 Print  F1 Help  Esc Return");

  struct Case {
    uint8_t scan;
    int row;
  };
  const Case cases[] = {{key::kDown, 3}, {key::kEnd, 6}, {key::kDown, 6},
                        {key::kPgUp, 2}, {key::kUp, 2},  {key::kPgDn, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scan);
    host.device.TypeExtended(c.scan);
  }
  RunUntilKeysEnd();
  EXPECT_TRUE(Highlighted(7));
  EXPECT_FALSE(Highlighted(3));

  host.device.Type("\x1b");
  Run();
  EXPECT_EQ(File(), UsersFile(FiveUsers()));
}

TEST_F(RecordEditorTest, AFormChangesOneFieldAndAsksAgainAfterAWrongAnswer) {
  host.device.TypeExtended(key::kDown);
  host.device.Type("\rb70000\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(1), " Record 2 of 5   (marked deleted)");
  EXPECT_EQ(Row(2), " <A> Name: Bob Baker");
  EXPECT_EQ(Row(3), " <B> Uploads: 1");
  EXPECT_EQ(Row(7), " <F> Last Call: 07-14-99");  // the filler bytes EE EE
  EXPECT_EQ(Row(18), " Command ==> Uploads:");
  EXPECT_EQ(Row(19), " Give a whole number from 0 to 65535.");
  EXPECT_EQ(File(), UsersFile(FiveUsers()));

  host.device.TypeExtended(key::kDown);
  host.device.Type("\rb70000\r513\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(3), " <B> Uploads: 513");
  std::string expected = UsersFile(FiveUsers());
  expected[16 + 48 + 31] = 1;
  expected[16 + 48 + 32] = 2;
  EXPECT_EQ(File(), expected);

  // Enter alone keeps a field; a blank empties a text.
  host.device.TypeExtended(key::kDown);
  host.device.Type("\rb\ra \r\x1b\x1b");
  Run();
  expected[16 + 48] = 0;
  EXPECT_EQ(File(), expected);
}

// An answer longer than the row wraps and scrolls the window; the form
// drawn again leaves nothing of it behind, in the last column either.
TEST_F(RecordEditorTest, ALongAnswerLeavesNothingBehind) {
  const std::string name = "Ann Archer the Third of Shelbyville County and more";
  host.device.Type("\ra" + name + "\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(2), " <A> Name: " + name.substr(0, 30));
  for (int n = 1; n <= inside.Height(); ++n) {
    EXPECT_EQ(Screen().Char(kTop + n, inside.right), ' ') << n << "\n" << AllRows();
  }
}

TEST_F(RecordEditorTest, ARecordInUseIsNotWritten) {
  RecordStore probe(layout);
  OtherNodeLock other(dir.Path("USERS.BBS"), 16, 48);  // record 1
  ASSERT_TRUE(other.Held());
  host.device.Type("\rc9\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(19), " Record in use by another node");
  EXPECT_EQ(Row(4), " <C> Downloads: 20");
  EXPECT_EQ(File(), UsersFile(FiveUsers()));
  // After the other node lets go, the same change goes in.
  other.Release();
  host.device.Type("\rc9\r\x1b\x1b");
  Run();
  EXPECT_EQ(static_cast<uint8_t>(File()[16 + 33]), 9);
}

// Another node holds the record or the file's end: within 100 ms the last
// row says so and counts the seconds; the views give up after 3 s, or at
// once on Esc. Nothing is written either way.
TEST_F(RecordEditorTest, AWaitForALockIsShownAndEscGivesItUp) {
  const struct {
    uint8_t function_key;  // 0: none
    std::string keys;
    int64_t lock_start;
    int64_t lock_length;
    std::string waiting;
  } cases[] = {
      {0, "\rc9\r", 16, 48, "Record 1 is in use by another node - waiting "},
      // Too long for the window's 72 columns: the short form.
      {key::kF2, "Fay Fisher\r", 16 + 5 * 48, 0, "The end of USERS.BBS in use: waiting "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.waiting);
    OtherNodeLock other(dir.Path("USERS.BBS"), c.lock_start, c.lock_length);
    ASSERT_TRUE(other.Held());
    for (bool esc : {false, true}) {
      RowWatchingDevice device(host.time, kTop + inside.Height());
      host.UseDevice(device);
      if (esc) {
        device.answer_on = c.waiting;
        device.answer = "\x1b";
      }
      const int64_t start = host.time.now_ms;
      if (c.function_key != 0) device.TypeExtended(c.function_key);
      device.Type(c.keys);
      RunUntilKeysEnd();
      const int64_t shown = device.FirstShowing(c.waiting + "0 s, Esc gives up");
      EXPECT_GE(shown, start) << AllRows();
      EXPECT_LE(shown, start + 100);
      if (esc) {
        EXPECT_LT(host.time.now_ms - start, 1000);
      } else {
        EXPECT_GE(device.FirstShowing(c.waiting + "2 s, Esc gives up"), start + 2000);
        EXPECT_GE(host.time.now_ms - start, 3000);
      }
      EXPECT_NE(AllRows().find(" Record in use by another node\n"), std::string::npos);
      EXPECT_EQ(AllRows().find("waiting"), std::string::npos);  // the line is gone
      EXPECT_EQ(File(), UsersFile(FiveUsers()));
      host.UseDevice(host.device);
      InitWindows();
      ASSERT_TRUE(OpenWindow(3, 4, 21, 74, MakeAttr(11, 1), MakeAttr(10, 4), 5, 8, 2, 0));
    }
  }
}

// Esc at each question leaves it: nothing found, written or added, and the
// screen as it was before the question.
TEST_F(RecordEditorTest, EscLeavesEveryQuestionAndChangesNothing) {
  const struct {
    std::string before;    // keys to the screen the question is asked from
    uint8_t function_key;  // then this key (0: none)
    std::string typed;     // and this, before the Esc
  } cases[] = {
      {"", key::kF5, "Eve"},     // Locate, in the list
      {"", key::kF2, "Fay"},     // the new record's key, in the list
      {"\r", 0, "c99"},          // a field of the form
      {"\r", key::kF5, "Eve"},   // Locate, in the form
      {"\r", key::kF2, "Fay"},   // the new record's key, in the form
      {"\r", 0, "b70000\rb12"},  // asked again after a wrong answer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    host.device.Type(c.before);
    RunUntilKeysEnd();
    const std::string screen = AllRows();
    host.device.Type(c.before);
    if (c.function_key != 0) host.device.TypeExtended(c.function_key);
    host.device.Type(c.typed + "\x1b");
    RunUntilKeysEnd();
    EXPECT_EQ(AllRows(), screen);
    EXPECT_EQ(File(), UsersFile(FiveUsers()));
  }
}

// A message belongs to its question: the next question is asked without it.
TEST_F(RecordEditorTest, TheNextQuestionIsAskedWithoutTheLastOnesMessage) {
  host.device.Type("\rb70000\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(19), " Give a whole number from 0 to 65535.");
  host.device.Type("\rb70000\r\rf");  // Enter keeps Uploads; then Last Call
  RunUntilKeysEnd();
  EXPECT_EQ(Row(18), " Command ==> Last Call (MM-DD-YY):");
  EXPECT_EQ(Row(19), "");
}

// The keys the frame offers work in a form as in the list: F2 adds and opens
// the new record, F5 finds one and opens it, F7 prints this record or the
// list.
TEST_F(RecordEditorTest, F2F5AndF7WorkInTheForm) {
  host.device.Type("\r");
  host.device.TypeExtended(key::kF5);
  host.device.Type("dee\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(1), " Record 4 of 5");

  host.device.Type("\r");
  host.device.TypeExtended(key::kF2);
  host.device.Type("Fay Fisher\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(1), " Record 6 of 6");
  EXPECT_EQ(Row(2), " <A> Name: Fay Fisher");
  EXPECT_EQ(File().size(), UsersFile(FiveUsers()).size() + 48);

  std::vector<std::string> printed;
  host.UsePrinter([&](const LineSource& next) {
    std::string line;
    while (next(line)) printed.push_back(line);
    return PrintOutcome{static_cast<long>(printed.size()), false, ""};
  });
  dir.WriteFile("USERS.BBS", UsersFile(FiveUsers()));
  host.device.Type("\r");
  host.device.TypeExtended(key::kF7);
  RunUntilKeysEnd();
  EXPECT_EQ(Row(19), " Print <R> this record or <L> the list of records, Esc neither");
  host.device.Type("\r");
  host.device.TypeExtended(key::kF7);
  host.device.Type("r");
  RunUntilKeysEnd();
  ASSERT_EQ(printed.size(), 8u);
  EXPECT_EQ(printed[0], "USERS.BBS: record 1 of 5");
  EXPECT_EQ(printed[1], "  Name: Ann Archer");
  EXPECT_EQ(printed[7].substr(0, 11), "  Balance: ");
  EXPECT_EQ(Row(19), " Printed record 1.");
  printed.clear();
  host.device.Type("\r");
  host.device.TypeExtended(key::kF7);
  host.device.Type("l");
  RunUntilKeysEnd();
  EXPECT_EQ(printed.size(), 7u);  // the title, the header and five records
  EXPECT_EQ(Row(19), " Printed 5 records.");
}

TEST_F(RecordEditorTest, F2AddsARecordWithItsKeyAndOpensItsForm) {
  host.device.TypeExtended(key::kF2);
  host.device.Type("Fay Fisher\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(1), " Record 6 of 6");
  EXPECT_EQ(Row(2), " <A> Name: Fay Fisher");
  EXPECT_EQ(Row(19), " Record 6 added.");
  std::string record(48, '\0');
  SetShortString(reinterpret_cast<uint8_t*>(record.data()), 0, 30, "Fay Fisher");
  EXPECT_EQ(File(), UsersFile(FiveUsers()) + record);
  host.device.Type("\x1b");
  Run();
}

// A key that another user holds (any case) is refused, when adding and when
// changing it in a form, and asked again; a record marked deleted holds none.
TEST_F(RecordEditorTest, AKeyAnotherRecordHoldsIsRefused) {
  host.device.TypeExtended(key::kF2);
  host.device.Type("ann ARCHER\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(18), " New record, Name:");
  EXPECT_EQ(Row(19), " Record 1 holds Name \"Ann Archer\" already.");
  EXPECT_EQ(File(), UsersFile(FiveUsers()));

  host.device.TypeExtended(key::kF2);
  host.device.Type("ann ARCHER\rBob Baker\r");  // Bob's record is marked deleted
  RunUntilKeysEnd();
  EXPECT_EQ(Row(1), " Record 6 of 6");
  EXPECT_EQ(File().size(), UsersFile(FiveUsers()).size() + 48);

  // Cy's form: another user's name is refused, his own in other letters is not.
  dir.WriteFile("USERS.BBS", UsersFile(FiveUsers()));
  host.device.TypeExtended(key::kDown);
  host.device.TypeExtended(key::kDown);
  host.device.Type("\radee dyer\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(18), " Command ==> Name (up to 30):");
  EXPECT_EQ(Row(19), " Record 4 holds Name \"Dee Dyer\" already.");
  EXPECT_EQ(File(), UsersFile(FiveUsers()));
  host.device.TypeExtended(key::kDown);
  host.device.TypeExtended(key::kDown);
  host.device.Type("\radee dyer\rCY CARVER\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(2), " <A> Name: CY CARVER");
}

TEST_F(RecordEditorTest, F5LocatesWithoutRegardToCaseFromTheNextRecordAndWraps) {
  struct Case {
    std::string typed;
    int row;  // the highlighted list row
    std::string message;
  };
  const Case cases[] = {
      {"EVE", 7, ""},
      {"aRCH", 3, ""},  // wraps round to record 1
      {"er", 4, ""},    // "Bob Baker", the next record holding it
      {"nobody", 4, " No Name holds \"nobody\"."},
  };
  // Each run starts on record 1, so case k replays the searches before it.
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].typed);
    for (std::size_t i = 0; i <= k; ++i) {
      host.device.TypeExtended(key::kF5);
      host.device.Type(cases[i].typed + "\r");
    }
    RunUntilKeysEnd();
    EXPECT_TRUE(Highlighted(cases[k].row)) << AllRows();
    EXPECT_EQ(Row(18), cases[k].message);
  }
}

// Locate reads the keys of many records at once, in place and sixteen bytes
// at a time: the answer is the same on either side of a run's end, at the
// file's end, round the end, and never a text that lies past a key's
// length (the stale bytes of a longer name) or in the record after it.
TEST(LocateKeyTest, FindsTheFirstHolderInOrderAcrossRunsAndOnlyWithinKeys) {
  DosTestDir dir;
  HeadlessHost host;
  // 31-byte records that are their key alone, so that a key's reads reach
  // into the next record, and past the run's end after its last record.
  const layout::Layout layout = ParsedLayout(
      "users",
      {{"file", "USERS.BBS"}, {"record", "31"}, {"key", "Name"}, {"field", "Name, string, 0, 31"}});
  constexpr long kRecords = 2 * 4096 + 10;
  std::string file(static_cast<std::size_t>(kRecords) * 31, '\0');
  auto set = [&](long index, const std::string& name, const std::string& stale = "") {
    auto* r = reinterpret_cast<uint8_t*>(file.data()) + index * 31;
    std::string bytes = name + stale;
    bytes.resize(30, 'n');
    std::copy(bytes.begin(), bytes.end(), r + 1);
    r[0] = static_cast<uint8_t>(name.size());
  };
  for (long i = 0; i < kRecords; ++i) set(i, "User " + std::to_string(i + 1), " NEEDLE here");
  set(4095, "last of the first run: needle");
  set(4096, "Needle, first of the second");
  set(kRecords - 1, std::string(24, 'x') + "NEEDLE");  // the key's last bytes
  set(100, "nee");  // the rest of the word past the length, then the next key
  dir.WriteFile("USERS.BBS", file);
  dir.Cd("");
  RecordStore store(layout);
  ASSERT_EQ(store.Open(false), 0);
  ASSERT_EQ(store.Count(), kRecords);
  struct Case {
    std::string text;
    long from, found;
  };
  const Case cases[] = {
      {"needle", 0, 4095},
      {"NEEDLE", 4096, 4096},
      {"needle", 4097, kRecords - 1},
      {"needle", kRecords - 1, kRecords - 1},
      {"xneedle", 0, kRecords - 1},
      {"last of the", 5000, 4095},  // round the end
      {"eedle", kRecords, 4095},    // from the count: from the start
      {"en", 0, -1},                // only past a length: "nee" + stale "n"
      {"here", 0, -1},              // only in stale bytes
      {"User 8201", 4096, 8200},
      {"ser 1", 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " from " + std::to_string(c.from));
    EXPECT_EQ(LocateKey(store, c.text, c.from), c.found);
  }
}

// Every letter of code page 437 that has two cases folds, as in the viewer's
// search: "m\x81ller" (müller) finds "M\x9ALLER" (MÜLLER), and a new user of
// that name in the other case is taken for the same user.
TEST_F(RecordEditorTest, LocateAndTheKeyCheckFoldTheAccentedLetters) {
  std::vector<User> users = FiveUsers();
  users.push_back({"HANS M\x9ALLER", 1, 1});
  dir.WriteFile("USERS.BBS", UsersFile(users));
  host.device.TypeExtended(key::kF5);
  host.device.Type("m\x81ll\r");
  RunUntilKeysEnd();
  EXPECT_TRUE(Highlighted(8)) << AllRows();

  host.device.TypeExtended(key::kF2);
  host.device.Type("hans m\x81ller\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(19), " Record 6 holds Name \"HANS MÜLLER\" already.");
  EXPECT_EQ(dir.ReadFile("USERS.BBS"), UsersFile(users));
}

// The columns that list = names, each as wide as its field can show: in the
// users window of an 80-column screen Name (30) and City (40) do not both
// fit, so the widest are cut until all four do, and a value cut ends in "~".
TEST_F(RecordEditorTest, TheListShowsTheColumnsTheLayoutNamesCutToFit) {
  // Name 30 + City 40 + Uploads 7 + Last Call 9, with the gaps: far more
  // than the 65 columns the window leaves after the number.
  layout = ParsedLayout("users", {{"file", "USERS.BBS"},
                                  {"record", "120"},
                                  {"header", "16"},
                                  {"list", "Name, City, Uploads, Last Call"},
                                  {"field", "Name, string, 0, 31"},
                                  {"field", "Uploads, uint16, 31"},
                                  {"field", "Last Call, date, 36"},
                                  {"field", "City, string, 40, 41"}});
  std::string file = "USERS HEADER 16.";
  for (const auto& [name, city] : std::vector<std::pair<std::string, std::string>>{
           {"Ann Archer", "Shelbyville"},
           {"Maximilian Alexander Huntington", "Llanfairpwllgwyngyll on Anglesey"}}) {
    std::string r(120, '\0');
    auto* b = reinterpret_cast<uint8_t*>(r.data());
    SetShortString(b, 0, 30, name);
    SetShortString(b, 40, 40, city);
    b[31] = 7;
    file += r;
  }
  dir.WriteFile("USERS.BBS", file);
  RunUntilKeysEnd();
  EXPECT_EQ(Row(1), " USERS.BBS: 2 records");
  EXPECT_EQ(Row(2), "      Name                   City                    Uploads  Last Call");
  EXPECT_EQ(Row(3), "   1  Ann Archer             Shelbyville                   7  00-00-00");
  EXPECT_EQ(Row(4), "   2  Maximilian Alexander~  Llanfairpwllgwyngyll~         7  00-00-00");
}

// Without list =, a field after the key that does not fit is passed over
// and the later ones that fit are shown: here Path (50) would leave no room
// after Area Name in the 65 columns, but Security, Downloads and Uploads fit.
TEST_F(RecordEditorTest, TheDefaultListPassesOverAFieldTooWideForWhatIsLeft) {
  layout = ParsedLayout("fileareas", {{"file", "FAREAS.BBS"},
                                      {"record", "96"},
                                      {"field", "Area Name, string, 0, 31"},
                                      {"field", "Path, string, 31, 51"},
                                      {"field", "Security, byte, 82"},
                                      {"field", "Downloads, bool, 83"},
                                      {"field", "Uploads, bool, 84"}});
  std::string r(96, '\0');
  auto* b = reinterpret_cast<uint8_t*>(r.data());
  SetShortString(b, 0, 30, "General Files");
  SetShortString(b, 31, 50, "c:\\bw\\files\\general");
  b[82] = 10;
  b[83] = 1;
  dir.WriteFile("FAREAS.BBS", r);
  RunUntilKeysEnd();
  EXPECT_EQ(Row(1), " FAREAS.BBS: 1 record");
  EXPECT_EQ(Row(2), "      Area Name                       Security  Downloads  Uploads");
  EXPECT_EQ(Row(3), "   1  General Files                         10  Yes        No");
}

TEST_F(RecordEditorTest, F7PrintsTheListOfRecords) {
  std::vector<std::string> printed;
  host.UsePrinter([&](const LineSource& next) {
    std::string line;
    while (next(line)) printed.push_back(line);
    return PrintOutcome{static_cast<long>(printed.size()), false, ""};
  });
  host.device.TypeExtended(key::kF7);
  RunUntilKeysEnd();
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "USERS.BBS: 5 records",
                         "      Name                            Uploads  Downloads  Sysop",
                         "   1  Ann Archer                           10         20  No",
                         "   2* Bob Baker                             1          9  No",
                         "   3  Cy Carver                             0          7  No",
                         "   4  Dee Dyer                              5          5  No",
                         "   5  Eve Ember                             2         30  No"}));
  EXPECT_EQ(Row(18), " Printed 5 records.");

  // What the status line says of a failure before, and part-way, and of Esc.
  const struct {
    long lines;
    bool cancelled;
    std::string failure;
    std::string said;
  } cases[] = {
      {0, false, "lp: no such printer", " Not printed: lp: no such printer"},
      {3, false, "exit status 3: out of paper",
       " Printing failed after 3 lines: exit status 3: out of paper"},
      {1, true, "", " Printing cancelled after 1 line."},
  };
  for (const auto& c : cases) {
    host.UsePrinter([&](const LineSource&) {
      return PrintOutcome{c.lines, c.cancelled, c.failure};
    });
    host.device.TypeExtended(key::kF7);
    RunUntilKeysEnd();
    EXPECT_EQ(Row(18), c.said);
  }
}

// More fields than rows: the form pages with PgUp/PgDn, letters from A on
// each page, and a letter picks the field of the page shown.
TEST_F(RecordEditorTest, FieldsPastOnePageAreReachedWithPgDn) {
  layout::LayoutParser p("users", 1);
  p.Add("file", "USERS.BBS", 2);
  p.Add("record", "48", 3);
  for (int i = 0; i < 20; ++i) {
    p.Add("field", "B" + std::to_string(i) + ", byte, " + std::to_string(16 + i), 4 + i);
  }
  layout = *p.Finish();
  host.device.Type("\r");
  host.device.TypeExtended(key::kPgDn);
  host.device.Type("b42\r");
  RunUntilKeysEnd();
  EXPECT_EQ(Row(2), " <A> B15: 238");  // 17 fields a page in this window
  EXPECT_EQ(Row(3), " <B> B16: 42");
  EXPECT_EQ(Row(7), "");
  EXPECT_EQ(Row(17), " <Q> Quit   +/- Next/Previous   PgUp/PgDn Fields 2/2");
  EXPECT_EQ(static_cast<uint8_t>(File()[16 + 16]), 42);
  host.device.Type("\r");
  host.device.TypeExtended(key::kPgDn);
  host.device.TypeExtended(key::kPgUp);
  RunUntilKeysEnd();
  EXPECT_EQ(Row(2), " <A> B0: 10");  // the length byte of "Ann Archer"
}

TEST_F(RecordEditorTest, AOneRecordFileOpensItsFormAndAReadOnlyOneChangesNothing) {
  host.device.Type("+");
  RunUntilKeysEnd({.single_record = true});
  EXPECT_EQ(Row(1), " Record 1 of 5");
  EXPECT_EQ(Row(17), " <Q> Quit");

  host.device.Type("\rb");
  RunUntilKeysEnd({.read_only = true});
  EXPECT_EQ(Row(1), " Record 1 of 5   (read only)");
  EXPECT_EQ(Row(19), " USERS.BBS is open for reading only.");
  host.device.Type("\rq\x1b");
  Run({.read_only = true});
  EXPECT_EQ(File(), UsersFile(FiveUsers()));
}

// The questions of the list stand one blank in, as every row does.
TEST_F(RecordEditorTest, TheListsQuestionsStandInLineWithItsRows) {
  const struct {
    uint8_t key;
    std::string asked;
  } cases[] = {{key::kF2, " New record, Name:"}, {key::kF5, " Locate Name:"}};
  for (const auto& c : cases) {
    host.device.TypeExtended(c.key);
    RunUntilKeysEnd();
    EXPECT_EQ(Row(18), c.asked);
  }
}

// F1 in a record's form: the keys of this editor as it runs (no adding in a
// read-only one, no list in a one-record file), then the form as it was.
TEST_F(RecordEditorTest, F1InTheFormShowsTheKeysAndGivesTheFormBack) {
  const struct {
    EditorOptions options;
    std::vector<std::string> shown, not_shown;
  } cases[] = {
      {{},
       {"[ Help: USERS.BBS ]", "F2         adds a record: its Name is asked first",
        "F5         finds a record by its Name (any case)", "A letter   changes that field",
        "+ and -    the next and the previous record", "<<< Press Any Key To Continue >>>"},
       {}},
      {{.read_only = true},
       {"Enter      opens the record's form", "The fields are shown only"},
       {"F2", "A letter"}},
      {{.single_record = true},
       {"A letter   changes that field", "Q, Esc     returns"},
       {"F2", "F5", "+ and -", "Up, Down", "the list"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.back());
    const int open_form = c.options.single_record ? 0 : 1;
    if (open_form) host.device.Type("\r");
    RunUntilKeysEnd(c.options);
    const std::vector<uint8_t> form = Snapshot();

    if (open_form) host.device.Type("\r");
    host.device.TypeExtended(key::kF1);
    RunUntilKeysEnd(c.options);
    std::string help;
    for (int row = 1; row <= 25; ++row) help += RowText(row) + "\n";
    for (const std::string& text : c.shown) EXPECT_NE(help.find(text), std::string::npos) << text;
    for (const std::string& text : c.not_shown) {
      EXPECT_EQ(help.find(text), std::string::npos) << text << "\n" << help;
    }
    CloseWindow();  // the keys ended while the help was up
    ASSERT_EQ(OpenWindowCount(), 1);

    // Any key closes the help; the key is not taken as a command.
    if (open_form) host.device.Type("\r");
    host.device.TypeExtended(key::kF1);
    host.device.Type("b");
    RunUntilKeysEnd(c.options);
    EXPECT_EQ(Snapshot(), form) << AllRows();
  }
  EXPECT_EQ(File(), UsersFile(FiveUsers()));
}

TEST_F(RecordEditorTest, WithoutALayoutTheRawViewShowsTheRecordsAndWritesNothing) {
  host.device.Type("r");
  host.device.Type("\r48\r16\r");  // the picker offers USERS.BBS
  EXPECT_THROW(MissingLayout("users"), OutOfKeys);
  EXPECT_EQ(Row(1), " USERS.BBS  record 1 of 5  (48 bytes)");
  // Ann Archer: length 10, then the name.
  EXPECT_EQ(Row(2).substr(0, 55), "    0 0A 41 6E 6E 20 41 72 63 68 65 72 EE EE EE EE EE  ");
  EXPECT_EQ(Row(2).substr(55, 12), ".Ann Archer\xCE");  // 0xEE shows as its glyph
  host.device.Type("r");
  host.device.Type("\r48\r16\r");  // the picker offers USERS.BBS
  host.device.TypeExtended(key::kPgDn);
  EXPECT_THROW(MissingLayout("users"), OutOfKeys);
  EXPECT_EQ(Row(1), " USERS.BBS  record 2 of 5  (48 bytes)");
  host.device.Type("r");
  host.device.Type("\r48\r16\r");  // the picker offers USERS.BBS
  host.device.Type("\x1b\x1b");
  MissingLayout("users");
  EXPECT_EQ(host.device.Pending(), 0u);
  EXPECT_EQ(File(), UsersFile(FiveUsers()));
}

// Esc at the raw view's questions returns to the notice; the picker there
// keeps no choice, so it neither offers nor takes F2; F1 shows the keys and
// F2, F5, F7 say what they need.
TEST_F(RecordEditorTest, TheRawViewsQuestionsPickerAndKeys) {
  const std::string notice = " BWQuen.ini has no [users] section:";
  for (const char* typed : {"4\x1b", "48\r\x1b"}) {
    SCOPED_TRACE(typed);
    host.device.Type(std::string("r\r") + typed);
    EXPECT_THROW(MissingLayout("users"), OutOfKeys);
    EXPECT_EQ(Row(2), notice);
  }

  host.device.Type("r");
  host.device.TypeExtended(key::kF2);
  EXPECT_THROW(MissingLayout("users"), OutOfKeys);
  EXPECT_EQ(Row(inside.Height()), "Enter: open it   Esc: back");
  EXPECT_EQ(Row(1), "The file to view raw:");  // F2 was not taken for Enter

  host.device.Type("r\r48\r16\r");
  host.device.TypeExtended(key::kF2);
  EXPECT_THROW(MissingLayout("users"), OutOfKeys);
  EXPECT_EQ(Row(18), " Adding needs [users] in BWQuen.ini.");
  host.device.Type("r\r48\r16\r");
  host.device.TypeExtended(key::kF1);
  EXPECT_THROW(MissingLayout("users"), OutOfKeys);
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += RowText(r) + "\n";
  EXPECT_NE(screen.find("[ Help: raw view ]"), std::string::npos) << screen;
  EXPECT_EQ(File(), UsersFile(FiveUsers()));
}

TEST_F(RecordEditorTest, TheMissingSectionIsNamedWithAnExample) {
  host.device.Type("x");
  MissingLayout("fileareas");
  // The screen stays as the notice left it when a key returns.
  const std::string all = AllRows();
  EXPECT_NE(all.find("BWQuen.ini has no [fileareas] section"), std::string::npos) << all;
  EXPECT_NE(all.find("[fileareas]  file = DATA.BBS  record = 256"), std::string::npos) << all;
  EXPECT_NE(all.find("field = Name, string, 0, 36"), std::string::npos) << all;
}

// The ratio pass waits for a record another node holds at most the limit,
// in virtual time, and passes it over.
TEST_F(RecordEditorTest, TheRatioPassPassesOverARecordHeldTooLong) {
  dos::FakeDosClock clock{dos::Date{1991, 3, 5, 2}, dos::Time{23, 59, 58, 0}};
  host.UseClock(&clock);
  RecordStore store(layout);
  ASSERT_EQ(store.Open(false), 0);
  OtherNodeLock other(dir.Path("USERS.BBS"), store.OffsetOf(4), 48);  // Eve, 2:30
  ASSERT_TRUE(other.Held());
  const int64_t before = host.time.now_ms;
  RatioResult r = RunRatioPass(store, *ParseRatio("1:2"), 5);
  host.UseClock(nullptr);
  EXPECT_EQ(host.time.now_ms - before, 5000);  // across midnight too
  EXPECT_EQ(r.skipped, std::vector<long>{4});
  EXPECT_EQ(r.checked, 3);       // not Eve, held, nor Bob, deleted
  ASSERT_EQ(r.over.size(), 1u);  // Cy: 0 up, 7 down; Bob is deleted
  EXPECT_EQ(r.over[0].name, "Cy Carver");
  EXPECT_EQ(r.over[0].downloads, 7);
}

TEST(RatioPassTest, RatiosAreTwoWholeNumbers) {
  EXPECT_EQ(ParseRatio("1:5")->downloads, 5);
  EXPECT_EQ(ParseRatio(" 3 : 10 ")->uploads, 3);
  EXPECT_EQ(ParseRatio("5")->uploads, 1);
  EXPECT_FALSE(ParseRatio("0:5"));
  EXPECT_FALSE(ParseRatio("1:"));
  EXPECT_FALSE(ParseRatio("a:b"));
}

}  // namespace
}  // namespace bwq::shell::views
