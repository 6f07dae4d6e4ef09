// The writer's bytes for a change of the screen: only the changed cells,
// the cheapest motion to them, one combined colour change per run of one
// colour, no reset at the end, and the last cell of the terminal written
// without scrolling it.
#include "platform/terminal/frame_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen_memory.h"
#include "tests/support/monochrome.h"
#include "tests/support/visible.h"

// The terminfo library's own (term.h's macros would take names of ours).
extern "C" char* tiparm(const char* cap, ...);

namespace bwq {
namespace {

using testing::Visible;

TermCaps CapsOf(const char* type) {
  int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  std::optional<TermCaps> caps = TermCaps::Load(type, fd);
  close(fd);
  if (!caps) ADD_FAILURE() << "no terminfo entry for " << type;
  return caps.value_or(TermCaps{});
}

// Every ESC [ ... m in the bytes.
std::vector<std::string> Sgrs(const std::string& bytes) {
  std::vector<std::string> out;
  static const std::regex sgr("\x1b\\[[0-9;]*m");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr);
       it != std::sregex_iterator(); ++it) {
    out.push_back(it->str());
  }
  return out;
}

class FrameWriterTest : public ::testing::Test {
 protected:
  void Open(const char* type, int rows = 25, int cols = 80) {
    caps = CapsOf(type);
    writer = std::make_unique<FrameWriter>(caps, FrameWriter::ColoursOf(caps, false));
    writer->SetSize(rows, cols);
  }
  // The bytes of the next update.
  std::string Update(bool mono = false) {
    std::string out;
    writer->Draw(screen, mono, out);
    return out;
  }
  void Fill(int row, int col, int n, uint8_t attr, char ch = ' ') {
    for (int c = col; c < col + n; ++c) screen.Put(row, c, static_cast<uint8_t>(ch), attr);
  }
  ScreenMemory screen{25};
  TermCaps caps;
  std::unique_ptr<FrameWriter> writer;
};

// The numbers put in the common forms of the capabilities without the
// terminfo library give what it gives, on every terminal type of the table.
TEST(FrameWriterParam, GivesWhatTheTerminfoLibraryGives) {
  for (const char* type : {"xterm-256color", "xterm", "linux", "screen", "vt100", "ansi"}) {
    SCOPED_TRACE(type);
    const TermCaps caps = CapsOf(type);
    for (const std::string* cap :
         {&caps.cuf, &caps.cub, &caps.cud, &caps.cuu, &caps.hpa, &caps.vpa, &caps.ech, &caps.indn,
          &caps.rin, &caps.il, &caps.dl, &caps.setaf, &caps.setab}) {
      if (cap->empty()) continue;
      for (int n : {0, 1, 7, 8, 9, 10, 15, 16, 79, 100, 130, 255}) {
        const char* want = tiparm(cap->c_str(), n);
        EXPECT_EQ(Visible(Param(*cap, n)), Visible(want ? want : "")) << Visible(*cap);
      }
    }
    for (const std::string* cap : {&caps.cup, &caps.csr}) {
      if (cap->empty()) continue;
      for (int a : {0, 1, 9, 24}) {
        for (int b : {0, 8, 9, 79}) {
          const char* want = tiparm(cap->c_str(), a, b);
          EXPECT_EQ(Visible(Param(*cap, a, b)), Visible(want ? want : "")) << Visible(*cap);
        }
      }
    }
  }
}

// The highlight of a pull-down steps down one item: two rows of 28 cells
// change colours. One motion and one combined SGR for each row, no reset
// and no colour that did not change.
TEST_F(FrameWriterTest, OneDownInAPullDown) {
  Open("xterm-256color");
  screen.Clear(176, 0x07);
  screen.SetCursorVisible(false);
  for (int r = 7; r <= 18; ++r) Fill(r, 26, 28, 0x70, 'x');
  Fill(7, 26, 28, 0x4F, 'x');
  Update();
  Fill(7, 26, 28, 0x70, 'x');
  Fill(8, 26, 28, 0x4F, 'x');
  const std::string bytes = Update();
  EXPECT_EQ(Sgrs(bytes), (std::vector<std::string>{"\x1b[30;47m", "\x1b[97;41m"}))
      << Visible(bytes);
  EXPECT_EQ(bytes.find("\x1b(B"), std::string::npos) << Visible(bytes);
  // Row 7 from column 26, then the start of row 8 (down one, back 28).
  EXPECT_EQ(bytes, "\x1b[7;26H\x1b[30;47m" + std::string(28, 'x') + "\n\x1b[28D\x1b[97;41m" +
                       std::string(28, 'x'))
      << Visible(bytes);
  // Nothing changed: nothing sent.
  EXPECT_EQ(Update(), "");
}

// Motion: the cheapest of an absolute move, a relative one and the cells in
// between sent again (where they show in the colours of the moment).
TEST_F(FrameWriterTest, MovesTheCheapestWay) {
  Open("xterm-256color");
  screen.Clear(' ', 0x1E);
  screen.SetCursorVisible(false);
  Update();
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> cells;  // changed, in screen order
    std::string expected;                    // after the first cell
  };
  const Case cases[] = {
      {"two cells apart on a row: the cell between again", {{3, 10}, {3, 12}}, "y y"},
      {"far apart on a row: a move right", {{3, 10}, {3, 40}}, "y\x1b[29Cy"},
      {"below, next column: a line feed", {{3, 10}, {4, 11}}, "y\ny"},
      {"back on the row below: a line feed, a carriage return", {{3, 10}, {4, 1}}, "y\n\ry"},
      {"far below: absolute", {{3, 70}, {20, 5}}, "y\x1b[20;5Hy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [r, col] : c.cells) screen.Put(r, col, 'y', 0x1E);
    const std::string bytes = Update();
    EXPECT_EQ(Visible(bytes.substr(bytes.find('y'))), Visible(c.expected));
    for (auto [r, col] : c.cells) screen.Put(r, col, ' ', 0x1E);
    Update();
  }
}

// An 8-colour terminal shows bright foregrounds bold; going back to a dark
// one takes a reset inside the same SGR.
TEST_F(FrameWriterTest, BrightIsBoldOnEightColours) {
  Open("xterm");
  screen.Clear(' ', 0x1F);
  screen.SetCursorVisible(false);
  std::string first = Update();
  EXPECT_NE(first.find("\x1b[1;37;44m"), std::string::npos) << Visible(first);
  screen.Put(1, 1, 'a', 0x17);
  // The rows were erased in their colour: the cursor stayed at the start of
  // the last one.
  EXPECT_EQ(Visible(Update()), Visible("\x1b[1d\x1b[0;37;44ma"));
}

// The monochrome way: attributes only, never a colour.
TEST_F(FrameWriterTest, MonochromeSendsNoColours) {
  Open("xterm-256color");
  screen.Clear(' ', 0x07);
  screen.Put(1, 1, 'b', 0x0F);
  screen.Put(1, 2, 'r', 0x70);
  screen.Put(1, 3, 'u', 0x01);
  screen.Put(1, 4, 'i', 0x08);
  screen.SetCursorVisible(false);
  const std::string bytes = Update(true);
  for (const std::string& s : Sgrs(bytes)) {
    EXPECT_EQ(s.find("3"), std::string::npos) << Visible(s);
    EXPECT_EQ(s.find("4;"), std::string::npos) << Visible(s);
  }
  // Light grey and black on black are blanks as the clear left them.
  EXPECT_EQ(Visible(bytes),
            Visible("\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[?25l\x1b[1mb\x1b[0;7mr\x1b[0;4mu"));
}

// The last cell of the terminal: where writing it would wrap at once (am
// without xenl), it is written with the wrap off, or, without a way to turn
// it off, left alone; never does the terminal scroll.
TEST_F(FrameWriterTest, LastCellNeverScrolls) {
  for (bool can_unwrap : {true, false}) {
    SCOPED_TRACE(can_unwrap ? "rmam/smam" : "no rmam");
    caps = CapsOf("xterm-256color");
    caps.xenl = false;
    if (!can_unwrap) caps.rmam.clear();
    writer = std::make_unique<FrameWriter>(caps, 256);
    writer->SetSize(25, 80);
    screen.Clear(' ', 0x07);
    screen.SetCursorVisible(false);
    Update();
    screen.Put(25, 79, 'a', 0x07);
    screen.Put(25, 80, 'z', 0x07);
    const std::string bytes = Update();
    // The first update erased the last row and left the cursor at its
    // start.
    if (can_unwrap) {
      EXPECT_EQ(Visible(bytes), Visible("\x1b[78Ca\x1b[?7lz\x1b[?7h"));
    } else {
      EXPECT_EQ(Visible(bytes), Visible("\x1b[78Ca"));
    }
  }
}

// A cursor shown while typing goes where the screen has it; a hidden one
// is hidden once and then costs nothing.
TEST_F(FrameWriterTest, CursorShownOnlyWhileTyping) {
  Open("xterm-256color");
  screen.Clear(' ', 0x07);
  screen.SetCursorVisible(false);
  std::string first = Update();
  EXPECT_NE(first.find("\x1b[?25l"), std::string::npos) << Visible(first);
  screen.SetCursor(5, 10);
  screen.SetCursorVisible(true);
  EXPECT_EQ(Visible(Update()), Visible("\x1b[?12l\x1b[?25h\x1b[5;10H"));
  screen.SetCursorVisible(false);
  EXPECT_EQ(Visible(Update()), Visible("\x1b[?25l"));
  EXPECT_EQ(Update(), "");
}

// What a terminal emulator (libvterm) shows after the writer's bytes, held
// against the screen memory cell by cell: the glyph always, and the colours
// or the monochrome adapter's attributes as the terminal shows them.
class Emulated {
 public:
  Emulated(int rows, int cols) : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulated() { vterm_free(vt_); }
  Emulated(const Emulated&) = delete;
  Emulated& operator=(const Emulated&) = delete;

  void Feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  // The attributes of a 1-based cell.
  VTermScreenCellAttrs AttrsAt(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell.attrs;
  }

  // The cells that differ from s (from its row first + 1 on the terminal's
  // top row), at most a few of them; empty when none.
  std::string Differences(const ScreenMemory& s, int colours, bool mono, int first = 0) const {
    static constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    std::string out;
    int shown = 0;
    for (int r = 1 + first; r <= std::min(rows_ + first, s.Rows()); ++r) {
      for (int c = 1; c <= std::min(cols_, s.Cols()); ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r - 1 - first, c - 1}, &cell);
        const uint8_t attr = s.Attr(r, c);
        uint8_t ch = s.Char(r, c);
        if (mono && (attr & 0x77) == 0) ch = ' ';
        const char32_t want = Cp437ToUnicode(ch);
        const char32_t got = cell.chars[0] ? cell.chars[0] : U' ';
        bool ok = got == want;
        if (mono) {
          ok = ok && VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
          const testing::MonoLook look = testing::MonoLookOf(attr);
          if (!look.blank) {
            ok = ok && static_cast<bool>(cell.attrs.bold) == look.bold &&
                 static_cast<bool>(cell.attrs.reverse) == look.reverse &&
                 (cell.attrs.underline != 0) == look.underline;
          }
        } else if (colours == 256) {
          // Brown is the 256-colour one, also behind the text.
          auto number = [](int dos) { return dos == 6 ? 130 : kAnsi[dos]; };
          ok = ok && VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == number(attr & 15) &&
               VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == number((attr >> 4) & 7);
        } else {
          const int fg = attr & 15;
          ok = ok && VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == kAnsi[fg & 7] &&
               static_cast<bool>(cell.attrs.bold) == ((fg & 8) != 0) &&
               VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == kAnsi[(attr >> 4) & 7];
        }
        // Black on black shows nothing on a monochrome screen, blinking or not.
        const bool blinks = (attr & 0x80) != 0 && !(mono && (attr & 0x77) == 0);
        ok = ok && static_cast<bool>(cell.attrs.blink) == blinks;
        if (!ok && shown++ < 8) {
          out += "(" + std::to_string(r) + "," + std::to_string(c) + ") char " +
                 std::to_string(ch) + " attr " + std::to_string(attr) + " shows U+" +
                 std::to_string(static_cast<unsigned>(got)) + "; ";
        }
      }
    }
    return out;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
};

// Windows exploding one after another as fast as they are drawn (every
// step an update of its own), pull-down highlights moving, text typed with
// the cursor, a resize now and then: after every update the emulated
// terminal shows exactly the screen memory, on every kind of terminal; on
// a terminal of 24 rows, the band of the screen that the focus and the
// cursor choose, moving between rows 1-24 and 2-25.
TEST_F(FrameWriterTest, QuickSuccessiveUpdatesLeaveNoStaleCell) {
  for (const char* type : {"xterm-256color", "xterm", "linux", "screen", "vt100"}) {
    for (int rows : {25, 24}) {
      for (bool mono : {false, true}) {
        SCOPED_TRACE(std::string(type) + (mono ? " monochrome " : " ") + std::to_string(rows));
        Open(type, rows);
        const int colours = FrameWriter::ColoursOf(caps, false);
        if (colours == 0 && !mono) continue;
        Emulated term(rows, 80);
        std::mt19937 random(7);
        auto pick = [&](int lo, int hi) {
          return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        screen.Clear(176, 0x07);
        screen.SetCursorVisible(false);
        auto update = [&](const char* what, int step) {
          term.Feed(Update(mono));
          const std::string wrong =
              term.Differences(screen, colours, mono, FrameWriter::FirstRowShown(screen, rows));
          ASSERT_EQ(wrong, "") << what << " " << step;
        };
        ASSERT_NO_FATAL_FAILURE(update("first", 0));
        for (int step = 0; step < 150; ++step) {
          const int kind = pick(0, 9);
          if (kind < 6) {
            // An exploding window: nested boxes growing from the centre.
            const int h = pick(3, 25), w = pick(3, 80);
            const int top = pick(1, 26 - h), left = pick(1, 81 - w);
            const auto attr = static_cast<uint8_t>(pick(0, 255));
            screen.SetFocusRows(top, top + h - 1);
            for (int k = 1; k <= 8; ++k) {
              const int bh = std::max(2, h * k / 8), bw = std::max(2, w * k / 8);
              const int r0 = top + (h - bh) / 2, c0 = left + (w - bw) / 2;
              for (int r = r0; r < r0 + bh; ++r) {
                for (int c = c0; c < c0 + bw; ++c) {
                  const bool edge = r == r0 || r == r0 + bh - 1 || c == c0 || c == c0 + bw - 1;
                  screen.Put(r, c, edge ? 0xCD : ' ', attr);
                }
              }
              ASSERT_NO_FATAL_FAILURE(update("explosion", step));
            }
          } else if (kind < 8) {
            // Random cells in random colours, the last cell and glyphs of the
            // control range among them.
            for (int n = pick(1, 40); n > 0; --n) {
              screen.Put(pick(1, 25), pick(1, 80), static_cast<uint8_t>(pick(0, 255)),
                         static_cast<uint8_t>(pick(0, 255)));
            }
            screen.Put(25, 80, static_cast<uint8_t>(pick(1, 254)),
                       static_cast<uint8_t>(pick(1, 255)));
            screen.SetCursor(pick(1, 25), pick(1, 80));
            screen.SetCursorVisible(pick(0, 1) == 1);
            ASSERT_NO_FATAL_FAILURE(update("cells", step));
          } else {
            // The size told again (a resize and back): everything painted anew.
            writer->SetSize(rows, 80);
            ASSERT_NO_FATAL_FAILURE(update("resize", step));
          }
        }
      }
    }
  }
}

// The highlights of the programs, drawn the monochrome way (a monochrome
// terminal, NO_COLOR, video mode 7) and read back through the emulator:
// each is reversed or underlined where the text beside it is not.
TEST_F(FrameWriterTest, MonochromeShowsEveryHighlight) {
  struct Case {
    const char* what;
    uint8_t selected, neighbour;
  };
  const Case cases[] = {
      {"bar and pull-down items", 0x70, 0x17},
      {"a record list on light cyan on blue (colours swapped)", 0x39, 0x1B},
      {"a record list on yellow on blue", 0x69, 0x1E},
      {"the picker on yellow on blue (inverse)", 0x61, 0x1E},
      {"a search match on yellow on black", 0x60, 0x0E},
      {"a search match on white on blue", 0x71, 0x1F},
  };
  for (const char* type : {"xterm-256color", "vt100"}) {
    Open(type);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(type) + ": " + c.what);
      Emulated term(25, 80);
      screen.Clear(' ', c.neighbour);
      Fill(5, 10, 20, c.selected, 'x');
      Fill(6, 10, 20, c.neighbour, 'x');
      term.Feed(Update(true));
      EXPECT_EQ(term.Differences(screen, 0, true), "");
      const VTermScreenCellAttrs a = term.AttrsAt(5, 10), b = term.AttrsAt(6, 10);
      EXPECT_TRUE((a.reverse && !b.reverse) || (a.underline && !b.underline));
      writer->Invalidate();
    }
  }
}

// Terminals that move rows in their own ways: a scroll region moved by a
// count (indn, rin) or a line at a time (ind, ri), lines deleted and
// inserted (no scroll region), and neither.
struct Scrolling {
  const char* what;
  const char* type;
  bool region, lines;
};
constexpr Scrolling kScrolling[] = {
    {"region by a count", "xterm-256color", true, true},
    {"region a line at a time", "vt100", true, false},
    {"lines deleted and inserted", "xterm-256color", false, true},
    {"no way to move rows", "xterm-256color", false, false},
    {"8 colours, bce", "xterm", true, true},
    {"the console, a line at a time", "linux", true, true},
    {"no bce", "screen", true, true},
    {"no bce, lines deleted and inserted", "screen", false, true},
};

TermCaps ScrollingCaps(const Scrolling& s) {
  TermCaps caps = CapsOf(s.type);
  if (!s.region) caps.csr.clear();
  if (!s.lines) caps.il = caps.il1 = caps.dl = caps.dl1 = {};
  return caps;
}

// Line n of a log: lines that differ all along, as a log's do.
std::string LogLine(int n) {
  static const char* const kNames[] = {"Ann Brook", "Bo Dahl", "Cy Ennis", "Di Frost", "Ed Gray"};
  return std::to_string(10 + n % 13) + ":" + std::to_string(10 + n * 7 % 50) + " " + kNames[n % 5] +
         " (node " + std::to_string(1 + n % 4) + ") " + std::to_string(n * 7919 % 100003) +
         " caller " + std::to_string(n);
}

// The log viewer's full-screen window: a double frame, lines from line
// first on rows 2-24, the position on the bottom frame line.
void ViewerPage(ScreenMemory& s, int first) {
  s.Clear(' ', 0x0E);
  for (int c = 1; c <= 80; ++c) {
    s.Put(1, c, c == 1 ? 0xC9 : c == 80 ? 0xBB : 0xCD, 0x1E);
    s.Put(25, c, c == 1 ? 0xC8 : c == 80 ? 0xBC : 0xCD, 0x1E);
  }
  for (int r = 2; r <= 24; ++r) {
    s.Put(r, 1, 0xBA, 0x1E);
    s.Put(r, 80, 0xBA, 0x1E);
    const std::string text = LogLine(first + r - 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      s.Put(r, 2 + static_cast<int>(i), static_cast<uint8_t>(text[i]), 0x0E);
    }
  }
  const std::string status = " Line " + std::to_string(first) + " ";
  for (std::size_t i = 0; i < status.size(); ++i) {
    s.Put(25, 60 + static_cast<int>(i), static_cast<uint8_t>(status[i]), 0x1E);
  }
  s.SetCursorVisible(false);
}

// A writer for way on 25x80 with the viewer's first page written to term;
// gives its colours.
int FirstViewerPage(const Scrolling& way, TermCaps& caps, std::unique_ptr<FrameWriter>& writer,
                    ScreenMemory& screen, Emulated& term) {
  caps = ScrollingCaps(way);
  const int colours = FrameWriter::ColoursOf(caps, false);
  writer = std::make_unique<FrameWriter>(caps, colours);
  writer->SetSize(25, 80);
  ViewerPage(screen, 1);
  std::string bytes;
  writer->Draw(screen, colours == 0, bytes);
  term.Feed(bytes);
  return colours;
}

// One line Down in the viewer: the terminal moves the page up and only the
// line that came in is written, on every way of moving rows; without one,
// the page is written again. The emulator shows the screen exactly after
// every step, Up and PgDn included.
TEST_F(FrameWriterTest, OneLineDownInTheViewerScrollsAndWritesOneLine) {
  for (const Scrolling& way : kScrolling) {
    SCOPED_TRACE(way.what);
    Emulated term(25, 80);
    const int colours = FirstViewerPage(way, caps, writer, screen, term);
    const bool mono = colours == 0;
    ASSERT_EQ(term.Differences(screen, colours, mono), "");
    ViewerPage(screen, 2);
    const std::string down = Update(mono);
    term.Feed(down);
    ASSERT_EQ(term.Differences(screen, colours, mono), "");
    // The line that came in, written whole, and little else.
    if (way.region || way.lines) {
      EXPECT_NE(down.find(LogLine(24)), std::string::npos) << Visible(down);
      EXPECT_LT(down.size(), 150u) << Visible(down);
    }
    if (way.region) {
      // The region is set once and kept: the next Down only scrolls it.
      EXPECT_NE(down.find("\x1b[2;24r"), std::string::npos) << Visible(down);
      EXPECT_EQ(down.find("\x1b[1;25r"), std::string::npos) << Visible(down);
      EXPECT_TRUE(writer->RegionSet());
      ViewerPage(screen, 3);
      const std::string again = Update(mono);
      term.Feed(again);
      ASSERT_EQ(term.Differences(screen, colours, mono), "");
      EXPECT_FALSE(std::regex_search(again, std::regex("\x1b\\[[0-9;]*r"))) << Visible(again);
      EXPECT_LT(again.size(), down.size()) << Visible(again);
      ViewerPage(screen, 2);
    } else if (way.lines) {
      EXPECT_NE(down.find("\x1b[M"), std::string::npos) << Visible(down);
      EXPECT_NE(down.find("\x1b[24;1H\x1b[L"), std::string::npos) << Visible(down);
    }
    // Up again, a page down, three lines down: exact every time.
    for (int first : {1, 24, 27, 26}) {
      SCOPED_TRACE(first);
      ViewerPage(screen, first);
      term.Feed(Update(mono));
      ASSERT_EQ(term.Differences(screen, colours, mono), "");
    }
  }
}

// A scroll region kept after a Down goes before anything of the whole
// screen: the leave sequence, a repaint, the enlarge message.
TEST_F(FrameWriterTest, KeptScrollRegionIsResetBeforeTheWholeScreen) {
  const std::string whole = "\x1b[1;25r";
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    Open("xterm-256color");
    ViewerPage(screen, 1);
    Update();
    ViewerPage(screen, 2);
    Update();
    ASSERT_TRUE(writer->RegionSet());
    std::string bytes;
    if (way == 0) {
      bytes = writer->LeaveSequence();
    } else if (way == 1) {
      writer->Invalidate();
      bytes = Update();
    } else {
      writer->DrawMessage("Please enlarge", bytes);
    }
    EXPECT_EQ(bytes.rfind(whole, 0), 0u) << Visible(bytes);
    if (way > 0) {
      EXPECT_FALSE(writer->RegionSet());
    }
  }
}

// Line after line Down in the viewer, then back Up: the screen exact after
// every step on every way of moving rows, and on a terminal with a kept
// region, bce and erasing the line that comes in costs its text and frame
// and little more: the frame's far side is written first where the cursor
// is, the near one after a carriage return, and the blanks after the text
// are erased instead of written, every other line, so that the colour
// changes once per line.
TEST_F(FrameWriterTest, LinesDownAndUpInTheViewerStayExactAndCostLittle) {
  for (const Scrolling& way : kScrolling) {
    SCOPED_TRACE(way.what);
    Emulated term(25, 80);
    const int colours = FirstViewerPage(way, caps, writer, screen, term);
    const bool mono = colours == 0;
    std::size_t sent = 0, text = 0;
    for (int first = 2; first <= 41; ++first) {
      SCOPED_TRACE(first);
      ViewerPage(screen, first);
      const std::string bytes = Update(mono);
      term.Feed(bytes);
      ASSERT_EQ(term.Differences(screen, colours, mono), "") << Visible(bytes);
      if (first > 21) {
        sent += bytes.size();
        text += LogLine(first + 22).size();
      }
    }
    for (int first = 40; first >= 30; --first) {
      SCOPED_TRACE(first);
      ViewerPage(screen, first);
      const std::string bytes = Update(mono);
      term.Feed(bytes);
      ASSERT_EQ(term.Differences(screen, colours, mono), "") << Visible(bytes);
    }
    if (std::string(way.type) == "xterm-256color" && way.region) {
      // Two frame glyphs of 3 bytes, a digit or two of the position and at
      // most 22 bytes of motion, scrolling and colour besides the text,
      // on average.
      EXPECT_LE(sent - text, 20u * (6 + 2 + 22)) << sent << " for " << text << " of text";
    }
  }
}

// A run of blanks in a colour of their own is erased (ech) where the
// terminal erases in the colour of the moment (bce), and written where it
// erases in its own colours; exact either way.
TEST_F(FrameWriterTest, BlanksAreErasedWhereTheTerminalErasesInTheirColour) {
  for (const char* type : {"xterm-256color", "screen"}) {
    SCOPED_TRACE(type);
    Open(type);
    const int colours = FrameWriter::ColoursOf(caps, false);
    Emulated term(25, 80);
    screen.Clear(' ', 0x1E);
    Fill(5, 3, 70, 0x1E, 'x');
    screen.SetCursorVisible(false);
    term.Feed(Update());
    Fill(5, 3, 70, 0x4E);
    Fill(6, 10, 3, 0x4E, 'y');
    const std::string bytes = Update();
    term.Feed(bytes);
    EXPECT_EQ(term.Differences(screen, colours, false), "") << Visible(bytes);
    const bool erased = bytes.find("\x1b[70X") != std::string::npos;
    EXPECT_EQ(erased, caps.bce) << Visible(bytes);
    if (caps.bce) {
      EXPECT_LT(bytes.size(), 40u) << Visible(bytes);
    }
  }
}

// Blanks between words of one colour on a terminal just cleared: written
// with the words where that is as short, erased where the erase and the
// motion past it take fewer bytes, counted from each blank on (10 blanks
// are one written and nine erased: ESC [ 10 X and ESC [ 10 C take as many
// bytes as the blanks).
TEST_F(FrameWriterTest, BlanksAmongWordsAreErasedOnlyWhereThatIsShorter) {
  struct Case {
    int blanks;
    std::string between;  // the bytes between "ab" and "cd"
  };
  const Case cases[] = {
      {4, "    "},
      {8, "        "},
      {9, "\x1b[9X\x1b[9C"},
      {10, " \x1b[9X\x1b[9C"},
      {11, "\x1b[11X\x1b[11C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blanks);
    Open("xterm-256color");
    screen.Clear(' ', 0x1E);
    screen.SetCursorVisible(false);
    screen.PutLinearText(3, 10, "ab", 0x1E);
    screen.PutLinearText(3, 12 + c.blanks, "cd", 0x1E);
    Emulated term(25, 80);
    const std::string bytes = Update();
    term.Feed(bytes);
    EXPECT_EQ(term.Differences(screen, FrameWriter::ColoursOf(caps, false), false), "");
    const std::size_t ab = bytes.find("ab");
    const std::size_t cd = bytes.find("cd");
    ASSERT_NE(ab, std::string::npos);
    ASSERT_NE(cd, std::string::npos);
    EXPECT_EQ(Visible(bytes.substr(ab + 2, cd - ab - 2)), Visible(c.between));
  }
}

// Motions and erases of forms other than the common ones (numbers in two
// or three digits here) are put in by the terminfo library, on a terminal
// just cleared and after: the screen shows exactly, in those forms.
TEST_F(FrameWriterTest, MotionsOfOtherFormsAreTheLibrarysOwn) {
  caps = CapsOf("xterm-256color");
  caps.cup = "\x1b[%i%p1%02d;%p2%02dH";
  caps.hpa = "\x1b[%i%p1%03dG";
  caps.cuf = "\x1b[%p1%03dC";
  caps.ech = "\x1b[%p1%02dX";
  writer = std::make_unique<FrameWriter>(caps, FrameWriter::ColoursOf(caps, false));
  writer->SetSize(25, 80);
  const int colours = FrameWriter::ColoursOf(caps, false);
  Emulated term(25, 80);
  screen.Clear(' ', 0x1E);
  screen.SetCursorVisible(false);
  screen.PutLinearText(3, 10, "ab", 0x1E);
  screen.PutLinearText(3, 40, "cd", 0x1E);
  std::string bytes = Update();
  term.Feed(bytes);
  EXPECT_EQ(term.Differences(screen, colours, false), "") << Visible(bytes);
  EXPECT_NE(bytes.find("ab\x1b[28X\x1b[028Ccd"), std::string::npos) << Visible(bytes);
  screen.PutLinearText(20, 5, "ef", 0x4F);
  bytes = Update();
  term.Feed(bytes);
  EXPECT_EQ(term.Differences(screen, colours, false), "") << Visible(bytes);
  EXPECT_NE(bytes.find("\x1b[20;05H"), std::string::npos) << Visible(bytes);
}

// Colours of a form the terminfo library puts together (xterm-16color's
// sums) give the very bytes of the common form, merged into one SGR alike.
TEST_F(FrameWriterTest, ColoursOfOtherFormsAreTheLibrarysOwn) {
  screen.Clear(' ', 0x1E);
  screen.SetCursorVisible(false);
  screen.PutLinearText(2, 3, "bright", 0x4F);
  screen.PutLinearText(3, 3, "dark", 0x70);
  screen.PutLinearText(4, 3, "brown", 0x06);
  auto bytes = [&](const TermCaps& c) {
    FrameWriter w(c, 16);
    w.SetSize(25, 80);
    std::string out;
    w.Draw(screen, false, out);
    return out;
  };
  caps = CapsOf("xterm-256color");
  const std::string common = bytes(caps);
  caps.setaf = "\x1b[%?%p1%{8}%<%t%p1%{30}%+%e%p1%{82}%+%;%dm";
  caps.setab = "\x1b[%?%p1%{8}%<%t%p1%{40}%+%e%p1%{92}%+%;%dm";
  const std::string other = bytes(caps);
  EXPECT_EQ(Visible(other), Visible(common));
  EXPECT_NE(other.find("\x1b[97;41mbright"), std::string::npos) << Visible(other);
}

// A list inside a shadowed window over a patterned backdrop, scrolled by
// random steps up and down (the rows beside it move with the block and are
// put right where they differ), with random cells between: the emulator
// shows the screen exactly after every update, on every way of moving rows,
// on 25 rows and on 24 (where the band moves too).
TEST_F(FrameWriterTest, ScrolledListsBesideFramesAndShadowsStayExact) {
  for (const Scrolling& way : kScrolling) {
    for (int rows : {25, 24}) {
      SCOPED_TRACE(std::string(way.what) + " " + std::to_string(rows));
      caps = ScrollingCaps(way);
      const int colours = FrameWriter::ColoursOf(caps, false);
      const bool mono = colours == 0;
      writer = std::make_unique<FrameWriter>(caps, colours);
      writer->SetSize(rows, 80);
      Emulated term(rows, 80);
      std::mt19937 random(11);
      auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
      };
      screen.Clear(0xB1, 0x07);
      screen.SetCursorVisible(false);
      int moved = 0;
      for (int step = 0; step < 120; ++step) {
        const int top = pick(1, 12), bottom = pick(top + 4, 25);
        const int left = pick(1, 40), right = pick(left + 10, 77);
        const auto attr = static_cast<uint8_t>(pick(1, 127));
        screen.SetFocusRows(top, bottom);
        int first = pick(20, 500);
        auto list = [&] {
          for (int r = top; r <= bottom; ++r) {
            screen.Put(r, left, 0xB3, 0x1F);
            screen.Put(r, right, 0xB3, 0x1F);
            screen.Put(r, right + 1, 0xB1, 0x08);  // the shadow
            screen.Put(r, right + 2, 0xB1, 0x08);
            const std::string text = LogLine(first + r - top);
            for (int c = left + 1; c < right; ++c) {
              const std::size_t i = static_cast<std::size_t>(c - left - 1);
              screen.Put(r, c, i < text.size() ? static_cast<uint8_t>(text[i]) : ' ', attr);
            }
          }
        };
        list();
        term.Feed(Update(mono));
        ASSERT_EQ(term.Differences(screen, colours, mono, FrameWriter::FirstRowShown(screen, rows)),
                  "")
            << step;
        for (int k = pick(1, 6); k > 0; --k) {
          first += pick(0, 1) ? pick(1, 3) : -pick(1, 3);
          list();
          if (pick(0, 3) == 0) screen.Put(pick(1, 25), pick(1, 80), 'x', 0x4E);
          const std::string bytes = Update(mono);
          static const std::regex region("\x1b\\[[0-9]+;[0-9]+r");
          moved += bytes.find("\x1b[M") != std::string::npos || std::regex_search(bytes, region);
          term.Feed(bytes);
          ASSERT_EQ(
              term.Differences(screen, colours, mono, FrameWriter::FirstRowShown(screen, rows)), "")
              << step << " " << Visible(bytes);
        }
        // The window closes: the backdrop comes back.
        for (int r = top; r <= bottom; ++r) {
          for (int c = left; c <= right + 2; ++c) screen.Put(r, c, 0xB1, 0x07);
        }
      }
      if (way.region || way.lines) {
        EXPECT_GT(moved, 0);
      }
    }
  }
}

// The band of 24 rows of the 25 that a terminal one row short shows: the
// focus (the top window) decides, a full screen window keeping the line
// that has words, its bottom (hints, position) or else its top (the title);
// rows held for a message to read and the cursor where it is shown
// overrule.
TEST(FrameWriterBand, FollowsTheFocusAndTheCursor) {
  struct Case {
    const char* what;
    int focus_top, focus_bottom;
    int cursor_row;  // 0 or negative: hidden (there)
    int rows;
    int first;
    bool typing = false;         // an answer is typed where the cursor is, hidden
    std::vector<int> held = {};  // rows a message to read holds
    std::string words = {};      // on the focus's bottom frame line
  };
  const Case cases[] = {
      {"a terminal of 25 rows shows them all", 1, 25, 25, 25, 0},
      {"a taller one too", 2, 25, 0, 40, 0},
      {"the main screen's bar window: rows 1-24", 1, 3, 0, 24, 0},
      {"an editor's window, rows 2-22: rows 1-24", 2, 22, 19, 24, 0},
      {"a window down to row 24: rows 1-24", 2, 24, 0, 24, 0},
      {"a window down to row 25: rows 2-25", 3, 25, 0, 24, 1},
      {"a full screen window keeps a bottom line with words (the viewer)",
       1,
       25,
       0,
       24,
       1,
       false,
       {},
       " 100% "},
      {"... with the cursor in the band too", 1, 25, 5, 24, 1, false, {}, " 100% "},
      {"... but the cursor on row 1 takes its top", 1, 25, 1, 24, 0, false, {}, " 100% "},
      {"a full screen window with a plain bottom line keeps its titled top", 1, 25, 0, 24, 0},
      {"... with the cursor shown", 1, 25, 5, 24, 0},
      {"... but the cursor on row 25 takes rows 2-25", 1, 25, 25, 24, 1},
      {"the cursor on row 25 under a small window", 4, 10, 25, 24, 1},
      {"the cursor on row 1 over a window down to row 25", 3, 25, 1, 24, 0},
      {"a hidden cursor where an answer is typed counts", 1, 25, -25, 24, 1, true},
      {"a note on row 25 under the cursor high in a full screen window",
       1,
       25,
       7,
       24,
       1,
       false,
       {25}},
      {"a note on row 25 with the cursor hidden over a small window", 4, 10, 0, 24, 1, false, {25}},
      {"a note on row 1 over a window down to row 25", 3, 25, 0, 24, 0, false, {1}},
      {"two notes of one row, one gone", 1, 25, 7, 24, 1, false, {25, 25}},
      {"the cursor wins over a note it cannot share the band with", 1, 25, 1, 24, 0, false, {25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenMemory s(25);
    s.SetFocusRows(c.focus_top, c.focus_bottom);
    s.SetCursorVisible(c.cursor_row > 0);
    if (c.cursor_row != 0) s.SetCursor(std::abs(c.cursor_row), 10);
    s.SetTyping(c.typing);
    for (int col = 1; col <= 80; ++col) s.Put(c.focus_bottom, col, col == 1 ? 0xC8 : 0xCD, 7);
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      s.PutChar(c.focus_bottom, 3 + static_cast<int>(i), static_cast<uint8_t>(c.words[i]));
    }
    for (int row : c.held) s.HoldRow(row);
    if (c.held.size() > 1) s.ReleaseRow(c.held.back());
    EXPECT_EQ(FrameWriter::FirstRowShown(s, c.rows), c.first);
  }
  // A row no longer held frees the band.
  ScreenMemory s(25);
  s.SetCursor(7, 10);
  s.HoldRow(25);
  EXPECT_EQ(FrameWriter::FirstRowShown(s, 24), 1);
  s.ReleaseRow(25);
  EXPECT_EQ(FrameWriter::FirstRowShown(s, 24), 0);
}

}  // namespace
}  // namespace bwq
