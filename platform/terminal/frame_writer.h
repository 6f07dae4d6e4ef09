// The bytes that bring the terminal from what it shows to what the screen
// memory holds: the changed cells only, with the cheapest cursor motion to
// each run of them, one combined colour change (SGR) wherever the colours or
// attributes change, and no reset at the end, written on the terminal's
// terminfo capabilities.
//
// The writer never does I/O: it appends to a buffer, which the terminal
// device sends with one write per update.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen_memory.h"

namespace bwq {

// What the writer needs to know of a terminal, read once from its terminfo
// entry. Padding ($<..>) is dropped: the terminals of today need none.
// Strings a terminal lacks are empty.
struct TermCaps {
  // Cursor motion: absolute (cup takes row and column, hpa a column, vpa a
  // row), relative by a count (cuf right, cub left, cud down, cuu up) and by
  // one (cuf1 ... cuu1), and carriage return.
  std::string cup, hpa, vpa, cuf, cub, cud, cuu, cuf1, cub1, cud1, cuu1, cr;
  // Attributes: sgr0 turns everything off; setaf and setab take a colour.
  std::string sgr0, bold, blink, rev, smul, setaf, setab;
  std::string civis, cnorm, smcup, rmcup, clear, bel, smam, rmam;
  // Scrolling: a region of rows (csr) moved up by ind at its bottom or indn
  // lines, down by ri at its top or rin lines; lines inserted (il, il1) or
  // deleted (dl, dl1) at the cursor's row, the rows below following.
  std::string csr, ind, indn, ri, rin, il, il1, dl, dl1;
  // Erases a count of cells from the cursor on, which stays (in the
  // background of the moment with bce, else in the terminal's own).
  std::string ech;
  // The key a mouse report starts with: the terminal reports the mouse in
  // xterm's way when its entry has it.
  std::string kmous;
  bool bce = false;   // erased cells take the background of the moment
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only when the next character comes
  int colors = 0;
  int entry_rows = 0, entry_cols = 0;  // the size in the entry (0: none), for want of another

  // The size of a terminal as it told it, for one who would ask it again.
  struct AskedSize {
    bool asked = false;  // it was asked, and answered
    int rows = 0, cols = 0;
  };

  // The entry of term_type ($TERM when null) for the terminal on fd; nothing
  // for an unknown type (or one that setupterm fails). The size is the one
  // setupterm puts in the entry's lines and columns. Where asked is given,
  // fd is known to be a terminal (it is not asked whether it is one), and
  // the terminal's size gets there when it was asked for it.
  static std::optional<TermCaps> Load(const char* term_type, int fd, AskedSize* asked = nullptr);
  // The two ways of Load: the compiled entry read by our own reader, which
  // gives nothing wherever it cannot tell what the terminfo library would
  // make of the entry; and the library's setupterm, which Load takes for
  // the rest (and which leaves the entry set up as cur_term). Wherever the
  // first gives caps, the second gives the same.
  static std::optional<TermCaps> FromEntryFile(const char* term_type, int fd,
                                               AskedSize* asked = nullptr);
  static std::optional<TermCaps> FromLibrary(const char* term_type, int fd);

  bool operator==(const TermCaps&) const = default;
};

// A string capability of the terminal set up last, without padding; empty
// when it lacks it.
std::string TerminfoString(const char* name);

// A capability with one or two numbers put in (tiparm).
std::string Param(const std::string& cap, int a);
std::string Param(const std::string& cap, int a, int b);

class FrameWriter {
 public:
  // colours: 0 (monochrome), 8, 16 or 256 (see ColoursOf).
  FrameWriter(const TermCaps& caps, int colours);
  FrameWriter(TermCaps&& caps, int colours);  // (which takes them over)
  // The terminal's capabilities, as the writer was given them.
  const TermCaps& Caps() const { return caps_; }

  // The colours a terminal can show for us: 0, 8, 16 or 256.
  static int ColoursOf(const TermCaps& caps, bool no_color);

  // The terminal's size; what it shows becomes unknown.
  void SetSize(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // Forgets what the terminal shows: the next Draw clears it and paints
  // every cell.
  void Invalidate();

  // The rows a terminal needs to show the screen: one fewer than the layout
  // (or the screen, when smaller), as the screen is shown a row short (see
  // FirstRowShown); and all its columns.
  static int RowsNeeded(const ScreenMemory& screen);
  bool Fits(const ScreenMemory& screen) const;
  // The screen row (0-based) on the terminal's top row. A terminal with
  // fewer rows than the screen shows the band of them that holds the
  // screen's focus (the top window): rows 1-24 of 25 unless the focus
  // reaches the last row, then rows 2-25; a focus taller than the terminal
  // keeps its bottom line where that has words (its hints and position) and
  // loses its top, and keeps its top line (its title) otherwise. The rows
  // the screen holds (a message to read) are in the band, and the cursor,
  // where it is shown or an answer is typed, always is.
  static int FirstRowShown(const ScreenMemory& screen, int rows);
  // The screen row (0-based) on the terminal's top row at the last Draw:
  // what a mouse report's row is counted from.
  int FirstRow() const { return first_row_; }

  // Appends what makes the terminal show the screen (at its top left, from
  // the row FirstRowShown gives), the cursor where the screen has it when it
  // is shown. Where a block of whole rows has moved up or down (a list or a
  // page stepped by lines, the band of a short terminal moved), the
  // terminal moves them itself (a scroll region, or lines deleted and
  // inserted) and only the rows that came in are written, when that takes
  // fewer bytes. Monochrome (or video mode 7) shows the monochrome adapter's
  // way: bright as bold, blue on black underlined, black on black blank;
  // and reversed wherever the background is lighter than the foreground
  // (black on light grey, and the highlights that swap a window's colours),
  // so that a selection made by colour alone still stands out.
  void Draw(const ScreenMemory& screen, bool mono, std::string& out);
  // Appends a cleared terminal with text at its top left, a line a row (cut
  // to the terminal's width), the cursor hidden.
  void DrawMessage(std::string_view text, std::string& out);

  // Whether the terminal is left with a scroll region short of its whole
  // height (kept between updates while blocks of the same rows move), and
  // what sets the whole height again.
  bool RegionSet() const { return region_set_; }
  std::string RegionReset() const;

  // What gives the terminal back (the whole height scrolling, attributes
  // off, cursor shown, normal screen), and what takes it (alternate
  // screen).
  std::string LeaveSequence() const;
  std::string EnterSequence() const;
  // The text in the colours of attr, then attributes off, for the normal
  // screen while it is handed over (no colours when mono).
  std::string Coloured(std::string_view utf8, uint8_t attr, bool mono) const;

 private:
  struct Pen {
    int fg = -1;  // DOS colour; -1 the terminal's own
    int bg = -1;
    unsigned attrs = 0;  // kBold | kBlink | kReverse | kUnderline
    bool operator==(const Pen&) const = default;
  };
  static constexpr unsigned kBold = 1, kBlink = 2, kReverse = 4, kUnderline = 8;
  struct Sgr {
    std::string seq;    // the capability as sent alone
    std::string param;  // its parameter inside ESC [ ... m; empty when it is not of that form
  };
  static constexpr uint32_t kUnknown = ~uint32_t{0};

  Pen PenOf(uint8_t attr, bool mono) const;
  static uint16_t PenCode(const Pen& p);
  static Pen PenFromCode(uint16_t code);
  void AppendPen(const Pen& p, std::string& out);
  void AppendSgr(const Pen& from, const Pen& to, bool reset, std::string& out) const;
  // The cursor to a cell (called for every cell written: staying costs no
  // call).
  void MoveTo(int row, int col, std::string& out) {
    if (row != cur_row_ || col != cur_col_) MoveCursor(row, col, out);
  }
  void MoveCursor(int row, int col, std::string& out);
  // Whether a cursor motion by lines from row from to row to arrives there
  // with the scroll region of the moment: it stops at a margin it crosses
  // from inside, and a line feed at the bottom margin (or a reverse index
  // at the top) scrolls.
  bool StepsSafely(int from, int to) const;
  // A capability that takes numbers, read once. Those of the common forms
  // (ESC [, digits, the numbers, a final byte) are put together here, and
  // sized without being put together; any other by Param.
  struct Numbered {
    std::string cap;
    std::string lead;  // the digits before the first number (common form)
    char final = 0;    // its final byte; 0 for another form
    int from_one = 0;  // 1 where its numbers count from 1
    bool two = false;  // it takes two numbers
    static Numbered Of(const std::string& cap, bool two);
    std::size_t Size(int a, int b = 0) const;
    void Append(std::string& out, int a, int b = 0) const;
  };
  // A way to move the cursor, sized before it is put together (by Put).
  struct Motion {
    enum Kind : uint8_t { kStay, kNumbered, kRepeat, kCells };
    Kind kind = kStay;
    const Numbered* cap = nullptr;     // kNumbered: with a (and b)
    const std::string* one = nullptr;  // kRepeat: a times
    int a = 0, b = 0;                  // kCells: of row row, columns a to b - 1
    int row = 0;
    std::size_t size = 0;
  };
  void Put(const Motion& m, std::string& out) const;
  static Motion ByCap(const Numbered& cap, int a, int b = 0);
  // Takes the candidate where it is shorter than the best so far (or the
  // first); one motion n times likewise.
  static void KeepShorter(Motion& best, const Motion& candidate, bool& have);
  static void KeepRepeatIfShorter(Motion& best, const std::string& one, int n, bool& have);
  // The cheapest way to a column of the cursor's row, from column from (-1:
  // the start of the row after cr); of size 0 when staying.
  Motion Across(int row, int from, int to) const;
  void Clear(std::string& out);

  // A block of terminal rows top..bottom whose contents move up by `by` lines
  // (down when negative).
  struct Scroll {
    int top = 0, bottom = -1, by = 0;
  };
  // The keys of the cells to show, by terminal row, into want_: a cell's
  // key is the glyph byte shown and the pen's code above it, as kept in
  // front_.
  void Wanted(const ScreenMemory& s, bool mono, int first, int rows, int cols);
  // The keys of cols cells from the start of a screen row (0-based) on, the
  // rows after it following, into keys.
  void WantedCells(const ScreenMemory& s, bool mono, int row, int cols, uint32_t* keys) const;
  // The keys wanted in terminal row r: of want_, or on a terminal painted
  // afresh the row at hand (which alone is needed there: its rows are
  // painted one by one, and want_ is not filled, nor its pages touched).
  const uint32_t* WantRow(int r) const {
    return want_afresh_ ? want_afresh_ : want_.data() + static_cast<std::size_t>(r * screen_cols_);
  }
  // Writes the cells of want_ that differ from front_, in terminal rows
  // from..to (all when to is -1); afresh: the terminal was just cleared.
  void Paint(int rows, int cols, std::string& out, int from = 0, int to = -1, bool afresh = false);
  // Writes cell c of terminal row r as want_ has it: the next cell of a run
  // in the pen of the moment at once, any other by PaintCellAfresh (which
  // also moves the cursor, sets the pen and minds the right margin).
  void PaintCell(int r, int c, std::string& out);
  void PaintCellAfresh(int r, int c, std::string& out);
  // Cell c as PaintCell writes it, then those after it, up to column end,
  // that PaintCell would write at once (changed, in the same pen, and no
  // blanks that EraseBlanks would erase, the last change being at column
  // last_changed), their bytes appended together; gives the cells written.
  int PaintRun(int r, int c, int end, int last_changed, std::string& out);
  // Erases the blanks from cell c of terminal row r on where that takes
  // fewer bytes than writing them (more_after: cells after them are written
  // too, which the cursor then has to reach); gives the cells it did, 0
  // when none.
  // (Asked of every cell written: most are not blanks, nor the first of
  // five alike, which an erase takes at least, and cost no call.)
  int EraseBlanks(int r, int c, int cols, bool more_after, std::string& out) {
    const uint32_t* want = WantRow(r);
    if ((want[c] & 0xFF) != ' ' || c + 4 >= cols || want[c + 4] != want[c]) return 0;
    return EraseBlankRun(r, c, cols, more_after, out);
  }
  int EraseBlankRun(int r, int c, int cols, bool more_after, std::string& out);
  // The blanks EraseBlankRun would erase there; 0 when none.
  int BlanksToErase(int r, int c, int cols, bool more_after) const;
  // Whether the terminal moves the rows of a scroll region both ways.
  bool MovesRegions() const;
  // The move of whole rows that leaves the most rows of want_ shown
  // already; by 0 when there is none, or the terminal cannot move rows.
  Scroll FindScroll(int rows, int cols) const;
  // The terminal moves the rows, by a count where counted and the
  // terminal has one, else a line at a time from the block's edge; front_
  // follows, the rows that come in blank (in the pen of the moment where
  // in_pen, else in that of most of their blanks).
  void AppendScroll(const Scroll& m, bool counted, bool in_pen, std::string& out);
  // Whether cells erased in pen p show as blanks in it.
  bool ErasesIn(const Pen& p) const;
  // Whether a scroll region may stay set after an update: not where
  // writing a row's last column wraps at once, which at the region's
  // bottom would scroll it.
  bool KeepsRegion() const { return !caps_.am || caps_.xenl; }
  // What Draw may put back when it tries several ways of one update.
  struct State {
    std::vector<uint32_t> front;
    Pen pen;
    bool pen_known;
    int cur_row, cur_col;
    bool region_set;
    int region_top, region_bottom;
  };
  State Save() const;
  void Restore(State&& s);

  TermCaps caps_;
  int colours_;
  int rows_ = 0, cols_ = 0;
  std::vector<uint32_t> front_;  // what the terminal shows, as cell keys
  std::vector<uint32_t> want_;   // what it is to show, alike
  // While a terminal just cleared is painted: the keys of the row at hand.
  const uint32_t* want_afresh_ = nullptr;
  int screen_cols_ = 0;     // the row length of front_, which is by terminal row
  int first_row_ = 0;       // the screen row on the terminal's top row at the last Draw
  const Utf8Glyph* glyph_;  // by cell byte
  Numbered cup_, hpa_, vpa_, cuf_, cub_, cud_, cuu_, ech_;
  Sgr reset_, bold_, blink_, rev_, smul_;
  std::array<Sgr, 16> fg_;
  std::array<Sgr, 8> bg_;
  bool merge_ = false;  // every piece is of the ESC [ ... m form
  unsigned attrs_available_ = 0;
  Pen pen_;
  bool pen_known_ = false;
  int cur_row_ = -1, cur_col_ = -1;  // -1: unknown
  int cursor_shown_ = -1;            // -1 unknown
  bool cleared_ = false;             // front_ needs a clear first
  // The terminal's scroll region: rows region_top_..region_bottom_ while
  // region_set_, else its whole height.
  bool region_set_ = false;
  int region_top_ = 0, region_bottom_ = 0;
};

}  // namespace bwq
