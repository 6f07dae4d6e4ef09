// The shell on a real terminal: its main screen read back through the
// terminal emulator, the running clock, the bar's keys, the way out by Esc,
// the editors it runs for missing data files, and the fatal start-ups.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <string>

#include "common/records.h"
#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {
namespace {

// The date line as the shell writes it for the host's local date.
std::string TodayText() {
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return std::string(kDays[tm.tm_wday]) + " " + kMonths[tm.tm_mon] + " " +
         std::to_string(tm.tm_mday) + ", " + std::to_string(tm.tm_year + 1900);
}

// The size of the file of dir named name without regard to case; -1 when
// there is none.
long long FoldedFileSize(const fs::path& dir, const std::string& name) {
  auto fold = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (fold(e.path().filename().string()) == fold(name)) {
      return static_cast<long long>(e.file_size());
    }
  }
  return -1;
}

class ShellMainTest : public ShellBoardTest {
 protected:
  ShellMainTest() : ShellBoardTest('C', "bw") {}

  void WriteMenu(int records) {
    WriteAll(Home() / "BWQUEN.MNU", RecordBytes(DefaultMenuItem(), records));
  }
  void WriteConfig(std::string_view menu_path) {
    ConfigRecord config = DefaultConfig();
    config.SetMenuPath(menu_path);
    WriteAll(Home() / "bwquen.cfg", RecordBytes(config));
  }
  void WriteFiles(std::string_view menu_path) {
    WriteMenu(15);
    WriteConfig(menu_path);
  }

  // text at (row, col), every cell of it in (fg, bg).
  static void ExpectRun(const rig::PtyTerminal& term, int row, int col, std::string_view text,
                        int fg, int bg) {
    SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
    int c = col;
    for (std::size_t i = 0; i < text.size(); ++c) {
      std::size_t n = 1;
      while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
      rig::Cell cell = term.At(row, c);
      EXPECT_EQ(cell.utf8, text.substr(i, n)) << "col " << c;
      EXPECT_EQ(cell.fg, fg) << "col " << c;
      EXPECT_EQ(cell.bg, bg) << "col " << c;
      i += n;
    }
  }

  // The cells a pull-down opened from the bar draws last.
  static void WaitForMainScreen(rig::PtyTerminal& term) {
    ASSERT_TRUE(term.WaitForTextAt(25, 3, "Use <Arrow> keys")) << term.Dump();
    ASSERT_TRUE(term.WaitForTextAt(19, 22, "This Version For:")) << term.Dump();
  }
};

TEST_F(ShellMainTest, MainScreenClockAndEsc) {
  WriteFiles("c:\\bw");
  const std::string date_before = TodayText();
  rig::PtyTerminal term(Program());
  ASSERT_TRUE(term.Started()) << term.Error();
  WaitForMainScreen(term);

  // Row 1: the bar window's double frame and the centred title.
  EXPECT_EQ(term.At(1, 1).utf8, "╔");
  EXPECT_EQ(term.At(1, 80).utf8, "╗");
  ExpectRun(term, 1, 2, "═══════════════", 15, 1);
  ExpectRun(term, 1, 17, " Marowind Softwares *** Brinwold Assistant Sysop ", 14, 1);
  // Row 2: the five items, the first highlighted, first letters in white.
  ExpectRun(term, 2, 2, "     ", 7, 1);
  ExpectRun(term, 2, 7, "BW Views", 0, 7);
  struct Item {
    int col;
    const char* text;
  };
  for (const Item& item : {Item{21, "Run BW Prgs"}, Item{38, "Run Your Prgs"}, Item{57, "BW Logs"},
                           Item{70, "DOS Utils"}}) {
    std::string_view text = item.text;
    ExpectRun(term, 2, item.col, text.substr(0, 1), 15, 1);
    ExpectRun(term, 2, item.col + 1, text.substr(1), 7, 1);
  }
  ExpectRun(term, 2, 79, " ", 7, 1);
  // Row 3: the tee corners and the version at the right.
  EXPECT_EQ(term.At(3, 1).utf8, "╠");
  EXPECT_EQ(term.At(3, 80).utf8, "╣");
  ExpectRun(term, 3, 63, "[ Version 3.50 ]", 14, 1);
  // The shaded background, the info boxes and their shadows.
  ExpectRun(term, 4, 2, "▒▒▒▒▒", 7, 0);
  ExpectRun(term, 7, 7, "╒══", 14, 4);
  ExpectRun(term, 10, 11, "╒══", 14, 1);
  EXPECT_EQ(term.At(22, 9).fg, 8);  // the outer box's shadow
  // The centred lines in the bar window's colours.
  ExpectRun(term, 11, 17, " The New Brinwold Assistant Sysop Version 3.50  ", 7, 1);
  ExpectRun(term, 14, 19, " ********** From Marowind SoftWare **********", 7, 1);
  ExpectRun(term, 16, 29, " Menu Time:  ", 7, 1);
  ExpectRun(term, 19, 21, " This Version For: Brinwold 2.8..3.1 !! ", 7, 1);
  std::string date = TodayText();
  if (term.Text(15, 41 - static_cast<int>(date.size()) / 2, static_cast<int>(date.size())) !=
      date) {
    date = date_before;  // midnight passed meanwhile
  }
  ExpectRun(term, 15, 41 - static_cast<int>(date.size()) / 2, date, 7, 1);
  // Row 23: the prompt; row 25: the key help over the whole row.
  ExpectRun(term, 23, 10, "              Choose a Menu with < > and Enter                ", 4, 0);
  ExpectRun(term, 25, 1,
            "  Use <Arrow> keys to change selection ** <Return> to Select ** <Esc> to Exit   ", 0,
            7);
  EXPECT_FALSE(term.CursorVisible());

  // The clock at column 42 of row 16, in the line's colours, moves on by
  // itself.
  ASSERT_TRUE(term.WaitUntil([&] {
    return term.Text(16, 50, 2) == "AM" || term.Text(16, 50, 2) == "PM";
  })) << term.Dump();
  const std::string first = term.Text(16, 42, 10);
  EXPECT_EQ(first.substr(2, 1), ":");
  EXPECT_EQ(first.substr(5, 1), ":");
  EXPECT_EQ(term.At(16, 42).bg, 1);
  EXPECT_TRUE(term.WaitUntil([&] { return term.Text(16, 42, 10) != first; }, 3000)) << term.Dump();

  term.SendKey(rig::Key::kEsc);
  EXPECT_TRUE(term.WaitForText("The Brinwold Assistant Sysop Version 3.50")) << term.Dump();
  EXPECT_TRUE(term.WaitForText(" BWQUEN35 ** Brinwold Assistant Ver 3.50")) << term.Dump();
  rig::ExitStatus status = term.WaitExit(30000);
  ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(term.TerminalProblems(), "");
}

TEST_F(ShellMainTest, BarHotKeysOpenTheirPullDowns) {
  WriteFiles("c:\\bw");
  rig::PtyTerminal term(Program());
  ASSERT_TRUE(term.Started()) << term.Error();
  WaitForMainScreen(term);
  struct Case {
    const char* key;
    const char* title;  // on the frame of the pull-down that opens
  };
  // The last item with the letter wins: "b" is "BW Logs", "r" "Run Your Prgs".
  const Case cases[] = {{"b", "< Brinwold Logs >"},
                        {"r", "< Your Prgs >"},
                        {"d", "< Utilities Menu >"},
                        {"V", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    term.Send(c.key);
    if (c.title == nullptr) continue;
    ASSERT_TRUE(term.WaitForText(c.title)) << term.Dump();
    term.SendKey(rig::Key::kEsc);
    ASSERT_TRUE(term.WaitUntil([&] { return !term.HasText(c.title); })) << term.Dump();
  }
  // "v" opened nothing: Enter opens the pull-down of the highlighted item,
  // "DOS Utils" since the last Esc.
  term.SendKey(rig::Key::kEnter);
  ASSERT_TRUE(term.WaitForText("< Utilities Menu >")) << term.Dump();
  EXPECT_FALSE(term.HasText("< Brinwold Views >"));
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
  EXPECT_EQ(term.TerminalProblems(), "");
}

// A fatal start-up ends with its error number, and where the sysop can mend
// the cause, with one more line that says how.
TEST_F(ShellMainTest, FatalStartUpsEndWithTheirErrorNumbers) {
  const std::string board = fs::canonical(dir_).string();
  struct Case {
    const char* what;
    int records;  // of BWQuen.Mnu
    const char* menu_path;
    int code;
    std::string hint;            // the line after the report; empty for none
    bool drives_in_ini = false;  // the drive mapped by BWQuen.ini, not BWQ_DRIVES
  };
  const Case cases[] = {
      {"MenuPath missing", 15, "c:\\bw\\gone", 3,
       "Host path tried: " + board + "/bw/gone (not found)."},
      {"drive not in BWQ_DRIVES", 15, "d:\\bw", 15,
       "Drive D: is not mapped to a host directory: add D=/host/dir to BWQ_DRIVES (while it is "
       "set, the [drives] section of BWQuen.ini is not read)."},
      {"drive not in BWQuen.ini", 15, "d:\\bw", 15,
       "Drive D: is not mapped to a host directory: set BWQ_DRIVES='D=/host/dir' or add "
       "D=/host/dir to the [drives] section of BWQuen.ini.",
       true},
      {"fourteen menu records", 14, "c:\\bw", 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteMenu(c.records);
    WriteConfig(c.menu_path);
    rig::ProgramOptions options = Program();
    fs::remove(Home() / "BWQuen.ini");
    if (c.drives_in_ini) {
      // The board's drive from the settings file, the variable not set.
      WriteAll(Home() / "BWQuen.ini", "[drives]\nC = " + dir_.string() + "\n");
      for (auto& [name, value] : options.env) {
        if (name == "BWQ_DRIVES") value = "";
      }
    }
    options.cols = 250;  // the hint on one row, however long the board's path
    rig::PtyTerminal term(options);
    ASSERT_TRUE(term.Started()) << term.Error();
    rig::ExitStatus status = term.WaitExit();
    ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
    EXPECT_EQ(status.code, c.code);
    const std::string report = "Runtime error " + std::to_string(c.code) + " at ";
    int row = 1;
    while (row <= term.Rows() && term.Row(row).find(report) == std::string::npos) ++row;
    ASSERT_LE(row, term.Rows()) << term.Dump();
    EXPECT_EQ(term.Row(row).find(report), 0u) << term.Dump();  // the report is unchanged
    std::string next = row < term.Rows() ? term.Row(row + 1) : "";
    next.erase(next.find_last_not_of(' ') + 1);
    EXPECT_EQ(next, c.hint) << term.Dump();
    EXPECT_EQ(term.TerminalProblems(), "");
  }
}

TEST_F(ShellMainTest, EditorThatCannotBeStartedEndsWithErrorTwo) {
  // A shell alone in a directory of its own finds no companion there.
  fs::create_directories(dir_ / "alone");
  const fs::path shell = dir_ / "alone" / "bwquen35";
  fs::copy_file(fs::path(BWQ_PROGRAM_DIR) / "bwquen35", shell);
  WriteConfig("c:\\bw");
  rig::ProgramOptions options = Program();
  options.argv = {shell.string()};
  rig::PtyTerminal term(options);
  ASSERT_TRUE(term.Started()) << term.Error();
  EXPECT_TRUE(term.WaitForTextAt(1, 1, "Unable To Locate BWQuen.Mnu Data File")) << term.Dump();
  rig::ExitStatus status = term.WaitExit();
  ASSERT_TRUE(status.exited) << status.Describe() << "\n" << term.Dump();
  EXPECT_EQ(status.code, 2);
  EXPECT_TRUE(term.HasText("Runtime error 2 at ")) << term.Dump();
  EXPECT_EQ(FoldedFileSize(dir_ / "bw", "BWQuen.Mnu"), -1);
  EXPECT_EQ(term.TerminalProblems(), "");
}

TEST_F(ShellMainTest, MissingDataFilesAreMadeByTheEditorsAndTheShellGoesOn) {
  struct Case {
    const char* what;
    bool menu_missing;
    bool config_missing;
  };
  const Case cases[] = {{"menu file", true, false}, {"both files", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "bw");
    fs::create_directories(dir_ / "bw");
    if (!c.menu_missing) WriteMenu(15);
    if (!c.config_missing) WriteConfig("c:\\bw");
    rig::PtyTerminal term(Program());
    ASSERT_TRUE(term.Started()) << term.Error();
    if (c.menu_missing) {
      ASSERT_TRUE(term.WaitForTextAt(1, 1, "Unable To Locate BWQuen.Mnu Data File")) << term.Dump();
      // The menu editor runs and makes the file with its defaults.
      ASSERT_TRUE(term.WaitForText("Make Menu Item For BWQuen 3.5", 15000)) << term.Dump();
      ASSERT_TRUE(term.WaitForText("Command ==>")) << term.Dump();
      EXPECT_FALSE(term.HasText("Config Data For BWQuen 3.5"));
      term.Send("q");
    }
    if (c.config_missing) {
      ASSERT_TRUE(term.WaitForText("Unable to find BwQuen.Cfg Data File")) << term.Dump();
      ASSERT_TRUE(term.WaitForText("Config Data For BWQuen 3.5", 15000)) << term.Dump();
      ASSERT_TRUE(term.WaitForText("Command ==>")) << term.Dump();
      term.Send("q");
    }
    WaitForMainScreen(term);
    // The menu comes from the file the editor made.
    term.Send("r");
    ASSERT_TRUE(term.WaitForText("< Your Prgs >")) << term.Dump();
    EXPECT_TRUE(term.HasText(" PcTools 6.0")) << term.Dump();
    EXPECT_EQ(FoldedFileSize(dir_ / "bw", "BWQuen.Mnu"), 15 * MenuItemRecord::kSize);
    EXPECT_EQ(FoldedFileSize(dir_ / "bw", "BWQuen.CFG"), ConfigRecord::kSize);
    term.Signal(SIGTERM);
    EXPECT_TRUE(term.WaitExit().ended);
    EXPECT_EQ(term.TerminalProblems(), "");
  }
}

TEST_F(ShellMainTest, TallModeKeepsTheLayoutInTheTopRows) {
  WriteFiles("c:\\bw");
  rig::ProgramOptions options = Program();
  options.argv.push_back("/e");
  options.rows = 50;
  rig::PtyTerminal term(options);
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitForTextAt(25, 3, "Use <Arrow> keys")) << term.Dump();
  EXPECT_EQ(term.At(1, 1).utf8, "╔");
  EXPECT_EQ(term.At(24, 1).utf8, "╚");
  EXPECT_EQ(term.At(26, 3).utf8, " ");
  term.Signal(SIGTERM);
  EXPECT_TRUE(term.WaitExit().ended);
  EXPECT_EQ(term.TerminalProblems(), "");
}

}  // namespace
}  // namespace bwq::testing
