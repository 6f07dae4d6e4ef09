// Our reader of compiled terminfo entries beside the terminfo library's
// setupterm, which is the reference: for every entry of the system's
// directories and entries compiled here (both formats, cancelled
// capabilities, use=, extended ones), the capabilities are the same; the
// entry is found where the library finds it; and whatever the reader cannot
// settle is left to the library.
#include "platform/terminal/terminfo_entry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/frame_writer.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch.h"
#include "tests/support/visible.h"

// The terminfo library's own (term.h's macros would take names of ours).
extern "C" {
struct term;
extern term* cur_term;
int del_curterm(term* oterm);
}

namespace bwq {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::ScratchDir;
using testing::Visible;
using testing::WriteAll;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Entries of our own. bwq-wide needs the 32-bit format (numbers beyond a
// short); the rest are written in the legacy one.
constexpr const char* kSources = R"(bwq-base|the base of the entries here,
	am, xenl, bce, cols#100, lines#40, colors#8,
	cup=\E[%i%p1%d;%p2%dH, hpa=\E[%i%p1%dG, vpa=\E[%i%p1%dd, cuf=\E[%p1%dC,
	cub=\E[%p1%dD, cuf1=\E[C, cub1=^H, cud1=^J, cuu1=\E[A, cr=^M,
	sgr0=\E(B\E[m$<2>, bold=\E[1m, blink=\E[5m, rev=\E[7m, smul=\E[4m,
	setaf=\E[3%p1%dm, setab=\E[4%p1%dm, civis=\E[?25l, cnorm=\E[?25h$<1/>\E[?12l,
	smcup=\E[?1049h, rmcup=\E[?1049l, clear=\E[H\E[2J$<50>, bel=^G$<,
	csr=\E[%i%p1%d;%p2%dr, ind=^J, ri=\EM, il1=\E[L, dl1=\E[M,
	ech=\E[%p1%dX, kmous=\E[M,
bwq-cancels|use= with capabilities cancelled,
	am@, cols@, hpa@, setaf@, kmous@, use=bwq-base,
bwq-own-cancels|cancelled without use=,
	bce@, colors@, smcup@, cup=\E[%i%p1%d;%p2%dH,
bwq-wide|numbers beyond a short,
	colors#0x1000000, lines#100000, cols#40000, use=bwq-base,
bwq-ext|extended capabilities beside the standard ones,
	Tc, U8#1, Smulx=\E[4:%p1%dm, XM=\E[?1006;1000%?%p1%{1}%=%th%el%;, use=bwq-base,
bwq-generic|a generic entry, which setupterm fails,
	gn, cup=\E[%i%p1%d;%p2%dH, clear=\E[H\E[J,
bwq-hardcopy|a printing terminal,
	hc, cr=^M,
)";

// An entry larger than the legacy format holds (and than the reader's
// first buffer), of many extended strings.
std::string LargeEntrySource() {
  std::string source = "bwq-large|an entry of more than 4 KB,\n\tcolors#0x1000000,";
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(1000 + i);
    source += " X" + n + "=\\E[" + n + "x,";
  }
  return source + "\n\tuse=bwq-base,\n";
}

// Compiles sources with tic (extended capabilities kept) into dir.
void Compile(const fs::path& dir, const std::string& sources) {
  const fs::path src = dir / "entries.src";
  WriteAll(src, sources);
  const std::string command =
      "tic -x -o '" + dir.string() + "' '" + src.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

fs::path EntryFile(const fs::path& db, const std::string& name) {
  return db / name.substr(0, 1) / name;
}

// Every field, a line each, so that a difference shows which.
std::string Describe(const std::optional<TermCaps>& caps) {
  if (!caps) return "none\n";
  const TermCaps& c = *caps;
  std::string out;
  const std::pair<const char*, const std::string*> strings[] = {
      {"cup", &c.cup},     {"hpa", &c.hpa},     {"vpa", &c.vpa},     {"cuf", &c.cuf},
      {"cub", &c.cub},     {"cud", &c.cud},     {"cuu", &c.cuu},     {"cuf1", &c.cuf1},
      {"cub1", &c.cub1},   {"cud1", &c.cud1},   {"cuu1", &c.cuu1},   {"cr", &c.cr},
      {"sgr0", &c.sgr0},   {"bold", &c.bold},   {"blink", &c.blink}, {"rev", &c.rev},
      {"smul", &c.smul},   {"setaf", &c.setaf}, {"setab", &c.setab}, {"civis", &c.civis},
      {"cnorm", &c.cnorm}, {"smcup", &c.smcup}, {"rmcup", &c.rmcup}, {"clear", &c.clear},
      {"bel", &c.bel},     {"smam", &c.smam},   {"rmam", &c.rmam},   {"csr", &c.csr},
      {"ind", &c.ind},     {"indn", &c.indn},   {"ri", &c.ri},       {"rin", &c.rin},
      {"il", &c.il},       {"il1", &c.il1},     {"dl", &c.dl},       {"dl1", &c.dl1},
      {"ech", &c.ech},     {"kmous", &c.kmous}};
  for (const auto& [name, value] : strings) out += std::string(name) + "=" + Visible(*value) + "\n";
  out += "am=" + std::to_string(c.am) + " bce=" + std::to_string(c.bce) +
         " xenl=" + std::to_string(c.xenl) + " colors=" + std::to_string(c.colors) +
         " size=" + std::to_string(c.entry_rows) + "x" + std::to_string(c.entry_cols) + "\n";
  return out;
}

// The terminal (or not) whose size setupterm asks: /dev/null, or a
// pseudo-terminal of a size.
struct Fd {
  int fd = -1;
  int other = -1;
  Fd() : fd(open("/dev/null", O_RDWR | O_CLOEXEC)) {}
  Fd(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&other, &fd, nullptr, nullptr, &ws) != 0) fd = other = -1;
  }
  ~Fd() {
    if (fd >= 0) close(fd);
    if (other >= 0) close(other);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

std::optional<TermCaps> ThroughLibrary(const char* name, int fd) {
  std::optional<TermCaps> caps = TermCaps::FromLibrary(name, fd);
  // (setupterm leaves a description set up even where it fails an entry.)
  if (cur_term) del_curterm(cur_term);
  return caps;
}

// The variables that steer the search and the size, as a test sets them:
// $HOME an empty directory, nothing else.
class TerminfoEntryTest : public ::testing::Test {
 protected:
  ScratchDir tmp{"bwq-terminfo"};
  ScopedEnv terminfo{"TERMINFO", std::nullopt};
  ScopedEnv dirs{"TERMINFO_DIRS", std::nullopt};
  ScopedEnv home{"HOME", (tmp / "home").string()};
  ScopedEnv lines{"LINES", std::nullopt};
  ScopedEnv columns{"COLUMNS", std::nullopt};
  ScopedEnv cc{"CC", std::nullopt};
  fs::path db = tmp / "db";
  void SetUp() override {
    fs::create_directories(tmp / "home");
    fs::create_directories(db);
    Compile(db, kSources + LargeEntrySource());
  }
};

// Every entry of the system's directories (found by the default search, the
// first of a name where several hold it) and every entry compiled here
// gives the same as setupterm and term.h's fields; the reader settles every
// one that setupterm takes.
TEST_F(TerminfoEntryTest, GivesWhatSetuptermGivesForEveryEntry) {
  struct Case {
    std::string name;
    bool ours;  // compiled here, found through $TERMINFO
  };
  std::vector<Case> cases;
  std::set<std::string> seen;
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code ec;
    for (const auto& file : fs::recursive_directory_iterator(dir, ec)) {
      if (file.is_regular_file() && file.path().parent_path() != fs::path(dir) &&
          seen.insert(file.path().filename().string()).second) {
        cases.push_back({file.path().filename().string(), false});
      }
    }
  }
  ASSERT_TRUE(seen.count("xterm-256color"))
      << "the system's terminfo entries are not where expected";
  std::set<int> magics;
  for (const auto& file : fs::recursive_directory_iterator(db)) {
    if (!file.is_regular_file() || file.path().parent_path() == db) continue;
    cases.push_back({file.path().filename().string(), true});
    const Bytes b = ReadBytes(file.path());
    magics.insert(b.size() >= 2 ? b[0] | (b[1] << 8) : 0);
  }
  EXPECT_EQ(magics, (std::set<int>{0432, 01036})) << "both formats among the entries compiled";
  EXPECT_GT(fs::file_size(EntryFile(db, "bwq-large")), 4096u);

  const Fd fd;
  int settled = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScopedEnv> where;
    if (c.ours) where.emplace("TERMINFO", db.string());
    const std::optional<TermCaps> own = TermCaps::FromEntryFile(c.name.c_str(), fd.fd);
    const std::optional<TermCaps> library = ThroughLibrary(c.name.c_str(), fd.fd);
    // Settled wherever setupterm takes the entry; left to it where it fails
    // it (a generic entry, a printing terminal).
    EXPECT_EQ(own.has_value(), library.has_value());
    if (c.name == "bwq-generic" || c.name == "bwq-hardcopy") {
      EXPECT_FALSE(library.has_value());
    }
    if (!own) continue;
    ++settled;
    EXPECT_EQ(Describe(own), Describe(library));
    EXPECT_TRUE(library && *own == *library);
    if (c.name == "bwq-base") {
      // Padding dropped, at the end or inside; a $< without its > kept.
      EXPECT_EQ(Visible(own->sgr0), "\\E(B\\E[m");
      EXPECT_EQ(Visible(own->cnorm), "\\E[?25h\\E[?12l");
      EXPECT_EQ(Visible(own->bel), "^G$<");
    }
  }
  EXPECT_GT(settled, 10);
}

// The size in lines and columns is the one setupterm leaves there: the
// terminal's, LINES and COLUMNS where they hold a number, else the entry's
// (cut to a short), else 24x80.
TEST_F(TerminfoEntryTest, SizeIsTheOneSetuptermLeaves) {
  struct Case {
    const char* name;
    std::optional<std::string> lines, columns;
    int rows = -1, cols = -1;  // a pseudo-terminal of that size, or none
  };
  const Case cases[] = {
      {"bwq-base", std::nullopt, std::nullopt},
      {"bwq-base", "30", "0x20"},
      {"bwq-base", "-5", "12x"},
      {"bwq-base", "70000", " 90"},
      {"bwq-base", "", "99999999999"},
      {"bwq-base", std::nullopt, std::nullopt, 33, 91},
      {"bwq-base", "20", std::nullopt, 33, 91},
      {"bwq-base", std::nullopt, std::nullopt, 0, 0},
      {"bwq-cancels", std::nullopt, std::nullopt},
      {"bwq-wide", std::nullopt, std::nullopt},
      {"bwq-wide", "50", std::nullopt, 0, 0},
  };
  const ScopedEnv where("TERMINFO", db.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " LINES=" + c.lines.value_or("(unset)") +
                 " COLUMNS=" + c.columns.value_or("(unset)") + " pty " + std::to_string(c.rows) +
                 "x" + std::to_string(c.cols));
    const ScopedEnv l("LINES", c.lines), co("COLUMNS", c.columns);
    const auto pty = c.rows >= 0 ? std::make_unique<Fd>(c.rows, c.cols) : std::make_unique<Fd>();
    ASSERT_GE(pty->fd, 0);
    const std::optional<TermCaps> own = TermCaps::FromEntryFile(c.name, pty->fd);
    const std::optional<TermCaps> library = ThroughLibrary(c.name, pty->fd);
    ASSERT_TRUE(own && library);
    EXPECT_EQ(own->entry_rows, library->entry_rows);
    EXPECT_EQ(own->entry_cols, library->entry_cols);
    // On a terminal known to be one: the same, and the size it told.
    if (c.rows >= 0) {
      TermCaps::AskedSize asked;
      const std::optional<TermCaps> told = TermCaps::FromEntryFile(c.name, pty->fd, &asked);
      EXPECT_EQ(told, own);
      EXPECT_TRUE(asked.asked);
      EXPECT_EQ(asked.rows, c.rows);
      EXPECT_EQ(asked.cols, c.cols);
    }
  }
}

// An entry read by the reader leaves no description of the library's set
// up (one set up before goes), and the forms Param leaves to tiparm still
// come out right without one.
TEST_F(TerminfoEntryTest, LeavesNoDescriptionSetUpAndTiparmNeedsNone) {
  const ScopedEnv where("TERMINFO", db.string());
  const Fd fd;
  ASSERT_TRUE(TermCaps::FromLibrary("bwq-base", fd.fd).has_value());
  ASSERT_NE(cur_term, nullptr);
  ASSERT_TRUE(TermCaps::Load("bwq-base", fd.fd).has_value());
  EXPECT_EQ(cur_term, nullptr);
  EXPECT_EQ(Visible(Param("\x1b[%p1%{2}%*%dX", 5)), "\\E[10X");
  EXPECT_EQ(Visible(Param("\x1b[%p2%d;%p1%dR", 3, 4)), "\\E[4;3R");
}

// The columns of the entry the library finds for name, in a process of its
// own (it reads $HOME and the search list once a process); -1 for none.
int LibraryColumns(const char* name) {
  int p[2];
  if (pipe(p) != 0) return -2;
  const pid_t pid = fork();
  if (pid == 0) {
    const Fd fd;
    const std::optional<TermCaps> caps = TermCaps::FromLibrary(name, fd.fd);
    const int cols = caps ? caps->entry_cols : -1;
    _exit(write(p[1], &cols, sizeof cols) == sizeof cols ? 0 : 1);
  }
  close(p[1]);
  int cols = -2;
  if (read(p[0], &cols, sizeof cols) != sizeof cols) cols = -2;
  close(p[0]);
  waitpid(pid, nullptr, 0);
  return cols;
}

// The entry comes from where the library takes it: $TERMINFO, then
// $HOME/.terminfo, then $TERMINFO_DIRS, then the library's own list; each
// may be a list, in which an empty element stands for the library's
// default directory. Forms of the library's own are left to it.
TEST_F(TerminfoEntryTest, FindsTheEntryWhereTheLibraryDoes) {
  // bwq-where in a, b, c and $HOME/.terminfo, with the place in its columns;
  // an xterm in c, to tell an empty element's directory from the whole
  // default list (which has an xterm of its own).
  const fs::path a = tmp / "a", b = tmp / "b", c = tmp / "c", h = tmp / "h", empty = tmp / "e";
  int n = 1;
  for (const fs::path& d : {a, b, c, h / ".terminfo"}) {
    fs::create_directories(d);
    Compile(d, "bwq-where|where,\n\tcols#" + std::to_string(n++) + ", cup=\\E[%p1%dH,\n");
  }
  Compile(c, "xterm|an xterm of the tests,\n\tcols#7, cup=\\E[%p1%dH,\n");
  fs::create_directories(empty);
  // The form of the directories by the first letter's two hex digits, which
  // the library reads only on systems whose file names ignore case.
  const fs::path hex = tmp / "x";
  fs::create_directories(hex / "62");
  fs::copy_file(EntryFile(a, "bwq-where"), hex / "62" / "bwq-where");
  struct Case {
    const char* name;
    std::optional<std::string> terminfo, home, dirs;
    int cols;  // of the entry found; kAsLibrary: whatever the library finds; 0: left to it
  };
  constexpr int kAsLibrary = -1;
  const Case cases[] = {
      {"bwq-where", a.string(), h.string(), b.string(), 1},
      {"bwq-where", std::nullopt, h.string(), b.string(), 4},
      {"bwq-where", empty.string(), empty.string(), empty.string() + ":" + b.string(), 2},
      {"bwq-where", empty.string() + "::" + c.string(), empty.string(), b.string(), 3},
      {"bwq-where", "", "", (tmp / "none").string() + ":" + c.string(), 3},
      {"xterm", std::nullopt, empty.string(), ":" + c.string(), kAsLibrary},
      {"xterm", std::nullopt, std::nullopt, c.string() + ":", 7},
      {"bwq-where", std::nullopt, empty.string(), "hex:" + c.string(), 0},
      {"bwq-where", "b64", empty.string(), c.string(), 0},
      {"bwq-where", std::nullopt, empty.string(), b.string() + "\t", 0},
      {"c/bwq-where", tmp.path().string(), std::nullopt, std::nullopt, 0},
      {"bwq-where", hex.string(), empty.string(), std::nullopt, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " TERMINFO=" + k.terminfo.value_or("(unset)") + " HOME=" +
                 k.home.value_or("(unset)") + " TERMINFO_DIRS=" + k.dirs.value_or("(unset)"));
    const ScopedEnv t("TERMINFO", k.terminfo), ho("HOME", k.home), d("TERMINFO_DIRS", k.dirs);
    const Fd fd;
    const std::optional<TermCaps> own = TermCaps::FromEntryFile(k.name, fd.fd);
    if (k.cols == 0) {
      EXPECT_FALSE(own.has_value());
      continue;
    }
    ASSERT_TRUE(own.has_value());
    if (k.cols != kAsLibrary) {
      EXPECT_EQ(own->entry_cols, k.cols);
    }
    EXPECT_EQ(own->entry_cols, LibraryColumns(k.name));
  }
}

// A short, cut or damaged file, which the library rejects (and so goes on
// searching) or reads in a way of its own, is left to it: never read out
// of bounds, and never taken as something the library would not make of
// it.
TEST_F(TerminfoEntryTest, LeavesDamagedFilesToTheLibrary) {
  const ScopedEnv where("TERMINFO", (tmp / "bad").string());
  const Fd fd;
  for (const char* name : {"bwq-ext", "bwq-wide"}) {
    SCOPED_TRACE(name);
    const Bytes whole = ReadBytes(EntryFile(db, name));
    const fs::path file = EntryFile(tmp / "bad", name);
    fs::create_directories(file.parent_path());
    WriteBytes(file, whole);
    ASSERT_TRUE(TermCaps::FromEntryFile(name, fd.fd).has_value());
    // Cut anywhere: left to the library, or what it gives.
    for (std::size_t size = 0; size < whole.size(); ++size) {
      WriteBytes(file, Bytes(whole.begin(), whole.begin() + static_cast<long>(size)));
      const std::optional<TermCaps> own = TermCaps::FromEntryFile(name, fd.fd);
      if (own) {
        EXPECT_EQ(Describe(own), Describe(ThroughLibrary(name, fd.fd))) << size;
      }
    }
  }
  // Damaged in place: each left to the library.
  const Bytes whole = ReadBytes(EntryFile(db, "bwq-ext"));
  const int name_size = whole[2] | (whole[3] << 8);
  const std::size_t strings = whole[8] | (whole[9] << 8);
  const int table = whole[10] | (whole[11] << 8);
  const std::size_t offsets = 12 + static_cast<std::size_t>(name_size + whole[4]) +
                              static_cast<std::size_t>((name_size + whole[4]) % 2) +
                              2 * static_cast<std::size_t>(whole[6]);
  const std::size_t table_end = offsets + 2 * strings + static_cast<std::size_t>(table);
  const std::size_t ext = table_end + table_end % 2;  // the extended section's counts
  auto at = [&](std::size_t i) { return static_cast<std::size_t>(whole[i] | (whole[i + 1] << 8)); };
  const std::size_t ext_names =
      ext + 10 + at(ext) + at(ext) % 2 + 2 * at(ext + 2) + 2 * at(ext + 4);
  const std::size_t ext_table = at(ext + 8);
  struct Damage {
    const char* what;
    std::size_t at;
    std::vector<uint8_t> bytes;
  };
  const Damage damages[] = {
      {"magic", 0, {0x1b, 0x01}},
      {"no names", 2, {0, 0}},
      {"a flag more than the standard ones", 4, {45, 0}},
      {"a string more than the standard ones", 8, {0x9f, 0x01}},
      {"a string offset past the table", offsets + 20, {0xff, 0x7f}},
      {"a string offset below -2", offsets + 20, {0xfd, 0xff}},
      {"the table's last NUL", table_end - 1, {'x'}},
      {"extended flags below 0", ext, {0xff, 0xff}},
      {"an extended table larger than the file", ext + 8, {0xff, 0x0f}},
      {"an extended name past the table",
       ext_names,
       {static_cast<uint8_t>(ext_table - 1), static_cast<uint8_t>((ext_table - 1) >> 8)}},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Bytes damaged = whole;
    ASSERT_LE(d.at + d.bytes.size(), damaged.size());
    std::copy(d.bytes.begin(), d.bytes.end(), damaged.begin() + static_cast<long>(d.at));
    WriteBytes(EntryFile(tmp / "bad", "bwq-ext"), damaged);
    EXPECT_FALSE(TermCaps::FromEntryFile("bwq-ext", fd.fd).has_value());
  }
  // A table with no offsets into it, which the library takes for what
  // follows the strings.
  Bytes no_offsets(whole.begin(), whole.begin() + static_cast<long>(offsets));
  no_offsets.insert(no_offsets.end(), whole.begin() + static_cast<long>(offsets + 2 * strings),
                    whole.begin() + static_cast<long>(table_end));
  no_offsets[8] = no_offsets[9] = 0;
  WriteBytes(EntryFile(tmp / "bad", "bwq-ext"), no_offsets);
  EXPECT_FALSE(TermCaps::FromEntryFile("bwq-ext", fd.fd).has_value()) << "a table, no offsets";
  Bytes longer = whole;
  longer.push_back(0);
  WriteBytes(EntryFile(tmp / "bad", "bwq-ext"), longer);
  EXPECT_FALSE(TermCaps::FromEntryFile("bwq-ext", fd.fd).has_value()) << "a byte past the end";
}

}  // namespace
}  // namespace bwq
