#include "platform/terminal/frame_writer.h"

#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/terminal/terminfo_entry.h"

namespace bwq {

namespace {

// Terminal colour numbers of the DOS colours 0-15, whose order (blue before
// red) differs from the terminal's.
constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
constexpr int kBrown256 = 130;  // a dark orange-brown, not the dark yellow of ANSI 3
// How light each of the eight dark DOS colours looks (0 the darkest): from
// black, blue, red, magenta, green, brown and cyan up to light grey.
constexpr int kLightness[8] = {0, 1, 4, 6, 2, 3, 5, 7};

// The parameters of a capability that is exactly one ESC [ ... m into
// param; empty when it is not ("0" stands for ESC [ m).
void AssignSgrParam(std::string_view seq, std::string& param) {
  param.clear();
  if (seq.size() < 3 || seq.substr(0, 2) != "\x1b[" || seq.back() != 'm') return;
  std::string_view inner = seq.substr(2, seq.size() - 3);
  for (const char c : inner) {
    if ((c < '0' || c > '9') && c != ';') return;
  }
  // Not = "0": GCC 12 warns falsely of overlapping copies (-Wrestrict) there.
  if (inner.empty()) {
    param.assign(1, '0');
  } else {
    param.assign(inner);
  }
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A row has words on it (a hint, a position) where any cell holds more than
// a blank, a frame's line or a shade.
bool CarriesText(const ScreenMemory& s, int row) {
  for (int col = 1; col <= s.Cols(); ++col) {
    const uint8_t ch = s.Char(row, col);
    const bool drawing = ch >= 0xB0 && ch <= 0xDF;
    if (ch != ' ' && ch != 0 && ch != 0xFF && !drawing) return true;
  }
  return false;
}

// A capability's string as the entry holds it (null when absent, -1 when
// cancelled or unknown), without padding, into out; empty for none.
void AssignWithoutPadding(const char* s, std::string& out) {
  out.clear();
  if (!s || s == reinterpret_cast<const char*>(-1)) return;
  std::string_view rest(s);
  // Whole runs between the $<..> (most capabilities have none), not a
  // character at a time: at start-up every capability read comes here.
  for (std::size_t at = rest.find("$<");; at = rest.find("$<")) {
    const std::size_t end = at == std::string_view::npos ? at : rest.find('>', at + 2);
    if (end == std::string_view::npos) {
      out.append(rest);
      return;
    }
    out.append(rest.substr(0, at));
    rest.remove_prefix(end + 1);
  }
}

}  // namespace

std::string TerminfoString(const char* name) {
  std::string s;
  AssignWithoutPadding(tigetstr(const_cast<char*>(name)), s);
  return s;
}

namespace {

// The common forms ESC [ %p1%d x and ESC [ %i%p1%d;%p2%d x (and the colours
// below), put together without tiparm (which reads the capability afresh each time: at start-up,
// where each is new, that is most of the time a motion takes).
constexpr std::string_view kTwoNumbers = "\x1b[%i%p1%d;%p2%d";
// ESC [ %i%p1%d x: a column or a row counted from 1 (hpa, vpa).
constexpr std::string_view kOneNumberFromOne = "\x1b[%i%p1%d";

bool OfForm(const std::string& cap, std::string_view form) {
  return cap.size() == form.size() + 1 && cap.compare(0, form.size(), form) == 0 &&
         cap.back() != '%';
}

// ESC [ digits %p1%d x (the motions by a count, and setaf and setab of the
// eight-colour entries, as ESC [ 3 %p1%d m): the digits before the number
// (maybe none), or nothing when cap is not of that form.
std::optional<std::string_view> DigitsBeforeNumber(const std::string& cap) {
  constexpr std::string_view kStart = "\x1b[";
  constexpr std::string_view kNumber = "%p1%d";
  if (cap.size() < kStart.size() + kNumber.size() + 1 || cap.compare(0, 2, kStart) != 0 ||
      cap.back() == '%') {
    return std::nullopt;
  }
  const std::size_t at = cap.size() - 1 - kNumber.size();
  if (cap.compare(at, kNumber.size(), kNumber) != 0) return std::nullopt;
  std::string_view digits = std::string_view(cap).substr(2, at - 2);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return digits;
}

// The colours of the 256-colour entries (xterm's, tmux's): the eight by
// ESC [ 3n m, the bright eight by ESC [ 9n m, the rest by ESC [ 38;5;n m
// (4, 10 and 48 for the background).
struct ColourForm {
  std::string_view cap, low, bright, extended;
};
constexpr ColourForm kColourForms[] = {
    {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", "3", "9", "38;5;"},
    {"\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m", "4", "10", "48;5;"}};

// The digits of n (not negative) in decimal.
std::size_t DecimalDigits(int n) {
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// ESC [, lead, the number n in decimal, and the final byte: put together in
// one string (short enough to need no block of its own).
std::string Csi(std::string_view lead, int n, char final) {
  std::string out = "\x1b[";
  out += lead;
  AppendNumber(out, n);
  out += final;
  return out;
}

// A capability taking one number told once for all the numbers put in it:
// whether it is of a common form, which is ESC [, a lead (the colour forms'
// by the number's range), the number (counted from one where from_one) and
// the final byte.
struct OneNumberForm {
  bool common = false;
  std::string_view lead;
  const ColourForm* colours = nullptr;
  int from_one = 0;
  char final = 0;
};

OneNumberForm FormOf(const std::string& cap) {
  if (std::optional<std::string_view> digits = DigitsBeforeNumber(cap)) {
    return {true, *digits, nullptr, 0, cap.back()};
  }
  if (OfForm(cap, kOneNumberFromOne)) return {true, {}, nullptr, 1, cap.back()};
  for (const ColourForm& f : kColourForms) {
    if (cap == f.cap) return {true, {}, &f, 0, 'm'};
  }
  return {};
}

// A number (not negative) put in a capability of a common form, appended
// (its length told first: one growth of out, no pieces appended).
void AppendOneNumber(const OneNumberForm& f, int a, std::string& out) {
  std::string_view lead = f.lead;
  if (f.colours) {
    if (a < 8) {
      lead = f.colours->low;
    } else if (a < 16) {
      lead = f.colours->bright;
      a -= 8;
    } else {
      lead = f.colours->extended;
    }
  }
  a += f.from_one;
  const std::size_t at = out.size();
  const std::size_t digits = DecimalDigits(a);
  out.resize(at + 2 + lead.size() + digits + 1);
  char* p = out.data() + at;
  *p++ = '\x1b';
  *p++ = '[';
  p = std::copy(lead.begin(), lead.end(), p);
  p = std::to_chars(p, p + digits, a).ptr;
  *p = f.final;
}

}  // namespace

std::string Param(const std::string& cap, int a) {
  if (cap.empty()) return {};
  if (a >= 0) {
    if (const OneNumberForm f = FormOf(cap); f.common) {
      std::string out;
      AppendOneNumber(f, a, out);
      return out;
    }
  }
  const char* s = tiparm(cap.c_str(), a);
  return s ? s : "";
}

std::string Param(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  if (OfForm(cap, kTwoNumbers) && a >= 0 && b >= 0) {
    std::string out = Csi({}, a + 1, ';');
    AppendNumber(out, b + 1);
    out += cap.back();
    return out;
  }
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? s : "";
}

namespace {

// The standard capabilities read, by their place in a compiled entry
// (term.h's order; FromLibrary reads the same through term.h's names).
struct StringAt {
  std::string TermCaps::*field;
  int index;
};
constexpr StringAt kStringsAt[] = {
    {&TermCaps::cup, 10},    {&TermCaps::hpa, 8},    {&TermCaps::vpa, 127},
    {&TermCaps::cuf, 112},   {&TermCaps::cub, 111},  {&TermCaps::cud, 107},
    {&TermCaps::cuu, 114},   {&TermCaps::cuf1, 17},  {&TermCaps::cub1, 14},
    {&TermCaps::cud1, 11},   {&TermCaps::cuu1, 19},  {&TermCaps::cr, 2},
    {&TermCaps::sgr0, 39},   {&TermCaps::bold, 27},  {&TermCaps::blink, 26},
    {&TermCaps::rev, 34},    {&TermCaps::smul, 36},  {&TermCaps::setaf, 359},
    {&TermCaps::setab, 360}, {&TermCaps::civis, 13}, {&TermCaps::cnorm, 16},
    {&TermCaps::smcup, 28},  {&TermCaps::rmcup, 40}, {&TermCaps::clear, 5},
    {&TermCaps::bel, 1},     {&TermCaps::smam, 151}, {&TermCaps::rmam, 152},
    {&TermCaps::csr, 3},     {&TermCaps::ind, 129},  {&TermCaps::indn, 109},
    {&TermCaps::ri, 130},    {&TermCaps::rin, 113},  {&TermCaps::il, 110},
    {&TermCaps::il1, 53},    {&TermCaps::dl, 106},   {&TermCaps::dl1, 22},
    {&TermCaps::ech, 37},    {&TermCaps::kmous, 355}};
constexpr int kAutoRightMargin = 1, kEatNewlineGlitch = 4, kGenericType = 6, kHardCopy = 7,
              kBackColorErase = 28;
constexpr int kColumns = 0, kLines = 2, kMaxColors = 13;

// A number as term.h's fields hold it: a short, the 32-bit format's larger
// numbers at its largest.
int AsShortField(int n) {
  return n > SHRT_MAX ? SHRT_MAX : static_cast<short>(n);
}

// A number of the environment as the terminfo library reads one: the whole
// value a number in C's notation (0x20 and 040 are 32 as well), -1 where it
// is not one or is negative.
int EnvironmentNumber(const char* name) {
  const char* s = std::getenv(name);
  if (!s) return -1;
  char* end = nullptr;
  const long n = std::strtol(s, &end, 0);
  if (n < 0 || end == s || *end != '\0' || n > INT_MAX) return -1;
  return static_cast<int>(n);
}

// The size setupterm leaves in the entry's lines and columns: the size of
// the terminal on fd where it is one, each replaced by LINES and COLUMNS
// where they hold a number above 0; one still not above 0 is the entry's,
// else 24 by 80. Where asked is given, fd is a terminal, and what it told
// of its size goes there as well.
void SizeAsSetupterm(int entry_rows, int entry_cols, int fd, int& rows, int& cols,
                     TermCaps::AskedSize* asked) {
  rows = entry_rows;
  cols = entry_cols;
  // (Standard output that is no terminal stands for standard error there.)
  if (!asked && fd == STDOUT_FILENO && !isatty(fd)) fd = STDERR_FILENO;
  if (asked || isatty(fd)) {
    winsize ws{};
    int answer = 0;
    do {
      answer = ioctl(fd, TIOCGWINSZ, &ws);
    } while (answer < 0 && errno == EINTR);
    if (answer >= 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
      if (asked) *asked = {true, rows, cols};
    }
  }
  if (const int n = EnvironmentNumber("LINES"); n > 0) rows = n;
  if (const int n = EnvironmentNumber("COLUMNS"); n > 0) cols = n;
  if (rows <= 0) rows = entry_rows > 0 ? entry_rows : 24;
  if (cols <= 0) cols = entry_cols > 0 ? entry_cols : 80;
}

}  // namespace

std::optional<TermCaps> TermCaps::Load(const char* term_type, int fd, AskedSize* asked) {
  if (std::optional<TermCaps> c = FromEntryFile(term_type, fd, asked)) {
    // One entry at a time: one the library set up before goes.
    if (cur_term) del_curterm(cur_term);
    return c;
  }
  return FromLibrary(term_type, fd);
}

std::optional<TermCaps> TermCaps::FromEntryFile(const char* term_type, int fd, AskedSize* asked) {
  // The one object returned, whatever the way: made in the caller's place,
  // not moved there.
  std::optional<TermCaps> caps;
  if (!term_type) term_type = std::getenv("TERM");
  // setupterm puts a command character given in CC into every string.
  if (const char* cc = std::getenv("CC"); cc && cc[0] && !cc[1]) return caps;
  TerminfoEntry e;
  if (!ReadTerminfoEntry(term_type, e)) return caps;
  // setupterm fails a generic entry and a hardcopy one (with a status of
  // its own, which UnusableTerminalReason asks it for).
  if (e.Flag(kGenericType) || e.Flag(kHardCopy)) return caps;
  TermCaps& c = caps.emplace();
  for (const StringAt& s : kStringsAt) AssignWithoutPadding(e.String(s.index), c.*s.field);
  c.am = e.Flag(kAutoRightMargin);
  c.bce = e.Flag(kBackColorErase);
  c.xenl = e.Flag(kEatNewlineGlitch);
  c.colors = std::max(0, AsShortField(e.Number(kMaxColors)));
  int rows = 0, cols = 0;
  SizeAsSetupterm(e.Number(kLines), e.Number(kColumns), fd, rows, cols, asked);
  // Put back in a short field, as setupterm does, without its ceiling.
  c.entry_rows = std::max(0, static_cast<int>(static_cast<short>(rows)));
  c.entry_cols = std::max(0, static_cast<int>(static_cast<short>(cols)));
  return caps;
}

std::optional<TermCaps> TermCaps::FromLibrary(const char* term_type, int fd) {
  int err = 0;
  // One entry at a time: the one set up before goes once this one is read.
  TERMINAL* before = cur_term;
  if (setupterm(term_type, fd, &err) != 0) return std::nullopt;
  if (before && before != cur_term) del_curterm(before);
  // The entry's own fields (term.h names them), not tigetstr and friends:
  // looking a name up builds a table of every capability's name first,
  // which at start-up is most of what reading these costs.
  TermCaps c;
  struct Named {
    std::string* field;
    const char* value;
  };
  for (const Named& n : std::initializer_list<Named>{{&c.cup, cursor_address},
                                                     {&c.hpa, column_address},
                                                     {&c.vpa, row_address},
                                                     {&c.cuf, parm_right_cursor},
                                                     {&c.cub, parm_left_cursor},
                                                     {&c.cud, parm_down_cursor},
                                                     {&c.cuu, parm_up_cursor},
                                                     {&c.cuf1, cursor_right},
                                                     {&c.cub1, cursor_left},
                                                     {&c.cud1, cursor_down},
                                                     {&c.cuu1, cursor_up},
                                                     {&c.cr, carriage_return},
                                                     {&c.sgr0, exit_attribute_mode},
                                                     {&c.bold, enter_bold_mode},
                                                     {&c.blink, enter_blink_mode},
                                                     {&c.rev, enter_reverse_mode},
                                                     {&c.smul, enter_underline_mode},
                                                     {&c.setaf, set_a_foreground},
                                                     {&c.setab, set_a_background},
                                                     {&c.civis, cursor_invisible},
                                                     {&c.cnorm, cursor_normal},
                                                     {&c.smcup, enter_ca_mode},
                                                     {&c.rmcup, exit_ca_mode},
                                                     {&c.clear, clear_screen},
                                                     {&c.bel, bell},
                                                     {&c.smam, enter_am_mode},
                                                     {&c.rmam, exit_am_mode},
                                                     {&c.csr, change_scroll_region},
                                                     {&c.ind, scroll_forward},
                                                     {&c.indn, parm_index},
                                                     {&c.ri, scroll_reverse},
                                                     {&c.rin, parm_rindex},
                                                     {&c.il, parm_insert_line},
                                                     {&c.il1, insert_line},
                                                     {&c.dl, parm_delete_line},
                                                     {&c.dl1, delete_line},
                                                     {&c.ech, erase_chars},
                                                     {&c.kmous, key_mouse}}) {
    AssignWithoutPadding(n.value, *n.field);
  }
  // A flag is 1 when set (0 absent, negative cancelled); a number is
  // negative when absent or cancelled.
  c.am = auto_right_margin > 0;
  c.bce = back_color_erase > 0;
  c.xenl = eat_newline_glitch > 0;
  c.colors = std::max(0, static_cast<int>(max_colors));
  c.entry_rows = std::max(0, static_cast<int>(lines));
  c.entry_cols = std::max(0, static_cast<int>(columns));
  return c;
}

int FrameWriter::ColoursOf(const TermCaps& caps, bool no_color) {
  if (no_color || caps.setaf.empty() || caps.setab.empty()) return 0;
  if (caps.colors >= 256) return 256;
  if (caps.colors >= 16) return 16;
  if (caps.colors >= 8) return 8;
  return 0;
}

FrameWriter::FrameWriter(const TermCaps& caps, int colours)
    : FrameWriter(TermCaps(caps), colours) {}

FrameWriter::FrameWriter(TermCaps&& caps, int colours)
    : caps_(std::move(caps)),
      colours_(colours),
      glyph_(Cp437Utf8Glyphs()),
      cup_(Numbered::Of(caps_.cup, true)),
      hpa_(Numbered::Of(caps_.hpa, false)),
      vpa_(Numbered::Of(caps_.vpa, false)),
      cuf_(Numbered::Of(caps_.cuf, false)),
      cub_(Numbered::Of(caps_.cub, false)),
      cud_(Numbered::Of(caps_.cud, false)),
      cuu_(Numbered::Of(caps_.cuu, false)),
      ech_(Numbered::Of(caps_.ech, false)) {
  // Each piece put together in its place, its parameter taken from it.
  auto sgr = [](Sgr& s, const std::string& seq) {
    s.seq = seq;
    AssignSgrParam(s.seq, s.param);
  };
  // sgr0 often also selects the first character set (ESC ( B, SI), which
  // this writer never leaves: between our own cells its ESC [ m part does.
  reset_.seq = caps_.sgr0;
  if (caps_.sgr0.find("\x1b[m") != std::string::npos ||
      caps_.sgr0.find("\x1b[0m") != std::string::npos) {
    // Not = "0": GCC 12 warns falsely of overlapping copies (-Wrestrict) there.
    reset_.param.assign(1, '0');
  }
  sgr(bold_, caps_.bold);
  sgr(blink_, caps_.blink);
  sgr(rev_, caps_.rev);
  sgr(smul_, caps_.smul);
  attrs_available_ = (bold_.seq.empty() ? 0 : kBold) | (blink_.seq.empty() ? 0 : kBlink) |
                     (rev_.seq.empty() ? 0 : kReverse) | (smul_.seq.empty() ? 0 : kUnderline);
  merge_ = !reset_.param.empty();
  for (const Sgr* s : {&bold_, &blink_, &rev_, &smul_}) {
    if (!s->seq.empty() && s->param.empty()) merge_ = false;
  }
  if (colours_ > 0) {
    auto number = [&](int dos) { return colours_ == 256 && dos == 6 ? kBrown256 : kAnsi[dos]; };
    // The forms of setaf and setab told once, not for each colour.
    auto colour = [&](Sgr& s, const std::string& cap, const OneNumberForm& form, int n) {
      if (form.common) {
        // Its lead and number are all digits and semicolons: the parameter
        // is what lies between ESC [ and the m.
        AppendOneNumber(form, n, s.seq);
        if (form.final == 'm') s.param.assign(s.seq, 2, s.seq.size() - 3);
      } else {
        sgr(s, Param(cap, n));
      }
    };
    const OneNumberForm af = FormOf(caps_.setaf), ab = FormOf(caps_.setab);
    for (int dos = 0; dos < 16; ++dos) {
      colour(fg_[static_cast<std::size_t>(dos)], caps_.setaf, af, number(dos));
      if (dos < 8) colour(bg_[static_cast<std::size_t>(dos)], caps_.setab, ab, number(dos));
    }
    for (const Sgr& s : fg_) merge_ = merge_ && !s.param.empty();
    for (const Sgr& s : bg_) merge_ = merge_ && !s.param.empty();
  }
}

void FrameWriter::SetSize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  Invalidate();
}

void FrameWriter::Invalidate() {
  cleared_ = true;
  pen_known_ = false;
  cur_row_ = cur_col_ = -1;
  cursor_shown_ = -1;
}

FrameWriter::Pen FrameWriter::PenOf(uint8_t attr, bool mono) const {
  Pen p;
  if (attr & 0x80) p.attrs |= kBlink;
  if (mono) {
    // The monochrome adapter's way, and more: foreground 0 is invisible on
    // background 0, foreground 1 on 0 is underlined, bit 3 is intensity,
    // and a background lighter than the foreground shows reversed (black on
    // light grey as on the adapter, and every highlight made by swapping a
    // window's colours, which would otherwise look like its text).
    const int fg = attr & 7;
    const int bg = (attr >> 4) & 7;
    if (attr & 8) p.attrs |= kBold;
    if (fg == 0 && bg == 0) {
      p.attrs = 0;
    } else if (kLightness[fg] < kLightness[bg]) {
      p.attrs |= kReverse;
    } else if (fg == 1 && bg == 0) {
      p.attrs |= kUnderline;
    }
  } else {
    p.fg = attr & 15;
    p.bg = (attr >> 4) & 7;
    if (colours_ == 8 && (p.fg & 8)) {
      p.attrs |= kBold;
      p.fg &= 7;
    }
  }
  p.attrs &= attrs_available_;
  return p;
}

uint16_t FrameWriter::PenCode(const Pen& p) {
  return static_cast<uint16_t>((p.fg + 1) | ((p.bg + 1) << 5) | (p.attrs << 9));
}

FrameWriter::Pen FrameWriter::PenFromCode(uint16_t code) {
  Pen p;
  p.fg = (code & 31) - 1;
  p.bg = ((code >> 5) & 15) - 1;
  p.attrs = code >> 9;
  return p;
}

void FrameWriter::AppendSgr(const Pen& from, const Pen& to, bool reset, std::string& out) const {
  const Sgr* pieces[8];
  int n = 0;
  if (reset) pieces[n++] = &reset_;
  const unsigned on = to.attrs & ~from.attrs;
  if (on & kBold) pieces[n++] = &bold_;
  if (on & kBlink) pieces[n++] = &blink_;
  if (on & kReverse) pieces[n++] = &rev_;
  if (on & kUnderline) pieces[n++] = &smul_;
  if (to.fg >= 0 && to.fg != from.fg) pieces[n++] = &fg_[static_cast<std::size_t>(to.fg)];
  if (to.bg >= 0 && to.bg != from.bg) pieces[n++] = &bg_[static_cast<std::size_t>(to.bg)];
  if (n == 0) return;
  if (merge_) {
    out += "\x1b[";
    for (int i = 0; i < n; ++i) {
      if (i > 0) out += ';';
      out += pieces[i]->param;
    }
    out += 'm';
  } else {
    for (int i = 0; i < n; ++i) out += pieces[i]->seq;
  }
}

void FrameWriter::AppendPen(const Pen& p, std::string& out) {
  if (pen_known_ && p == pen_) return;
  // Turning an attribute or a colour off takes a reset (terminfo has no
  // single "bold off"), then whatever the new pen has on.
  bool reset = !pen_known_ || (pen_.attrs & ~p.attrs) || (pen_.fg >= 0 && p.fg < 0) ||
               (pen_.bg >= 0 && p.bg < 0);
  AppendSgr(reset ? Pen{} : pen_, p, reset, out);
  pen_ = p;
  pen_known_ = true;
}

FrameWriter::Numbered FrameWriter::Numbered::Of(const std::string& cap, bool two) {
  Numbered n;
  n.cap = cap;
  n.two = two;
  if (two) {
    if (OfForm(cap, kTwoNumbers)) n.final = cap.back();
    n.from_one = 1;
  } else if (std::optional<std::string_view> digits = DigitsBeforeNumber(cap)) {
    // (Longer ones, which no terminal has, are left to Param.)
    if (digits->size() <= 8) {
      n.lead = std::string(*digits);
      n.final = cap.back();
    }
  } else if (OfForm(cap, kOneNumberFromOne)) {
    n.final = cap.back();
    n.from_one = 1;
  }
  return n;
}

std::size_t FrameWriter::Numbered::Size(int a, int b) const {
  if (final == 0 || a < 0 || (two && b < 0)) return (two ? Param(cap, a, b) : Param(cap, a)).size();
  return 3 + lead.size() + DecimalDigits(a + from_one) + (two ? 1 + DecimalDigits(b + 1) : 0);
}

void FrameWriter::Numbered::Append(std::string& out, int a, int b) const {
  if (final == 0 || a < 0 || (two && b < 0)) {
    out += two ? Param(cap, a, b) : Param(cap, a);
    return;
  }
  // ESC [, 8 digits at most, two numbers and ';', the final byte.
  char bytes[2 + 8 + 2 * 11 + 2];
  char* at = bytes;
  *at++ = '\x1b';
  *at++ = '[';
  at = std::copy(lead.begin(), lead.end(), at);
  at = std::to_chars(at, bytes + sizeof bytes, a + from_one).ptr;
  if (two) {
    *at++ = ';';
    at = std::to_chars(at, bytes + sizeof bytes, b + 1).ptr;
  }
  *at++ = final;
  out.append(bytes, at);
}

void FrameWriter::Put(const Motion& m, std::string& out) const {
  switch (m.kind) {
    case Motion::kStay:
      break;
    case Motion::kNumbered:
      m.cap->Append(out, m.a, m.b);
      break;
    case Motion::kRepeat:
      for (int i = 0; i < m.a; ++i) out += *m.one;
      break;
    case Motion::kCells:
      for (int c = m.a; c < m.b; ++c) {
        const uint32_t key = front_[static_cast<std::size_t>(m.row * screen_cols_ + c)];
        out.append(glyph_[key & 0xFF].bytes, glyph_[key & 0xFF].size);
      }
      break;
  }
}

FrameWriter::Motion FrameWriter::ByCap(const Numbered& cap, int a, int b) {
  return Motion{.kind = Motion::kNumbered, .cap = &cap, .a = a, .b = b, .size = cap.Size(a, b)};
}

void FrameWriter::KeepShorter(Motion& best, const Motion& candidate, bool& have) {
  if (!have || candidate.size < best.size) {
    best = candidate;
    have = true;
  }
}

void FrameWriter::KeepRepeatIfShorter(Motion& best, const std::string& one, int n, bool& have) {
  const std::size_t size = one.size() * static_cast<std::size_t>(n);
  if (one.empty() || (have && size >= best.size)) return;
  KeepShorter(best, Motion{.kind = Motion::kRepeat, .one = &one, .a = n, .size = size}, have);
}

FrameWriter::Motion FrameWriter::Across(int row, int from, int to) const {
  if (from == to) return {};
  Motion best;
  bool have = false;
  if (from < 0) {
    from = 0;
    if (to == 0) return {};
  }
  int d = to - from;
  if (d > 0) {
    if (!caps_.cuf.empty()) KeepShorter(best, ByCap(cuf_, d), have);
    KeepRepeatIfShorter(best, caps_.cuf1, d, have);
    // Or the cells in between once more, where the terminal shows them in
    // the pen of the moment.
    if (pen_known_ && screen_cols_ > 0 && (!have || static_cast<std::size_t>(d) < best.size)) {
      std::size_t size = 0;
      bool ok = true;
      const uint16_t code = PenCode(pen_);
      for (int c = from; c < to && ok; ++c) {
        uint32_t key = front_[static_cast<std::size_t>(row * screen_cols_ + c)];
        ok = key != kUnknown && (key >> 8) == code;
        if (ok) size += glyph_[key & 0xFF].size;
      }
      if (ok) {
        KeepShorter(best,
                    Motion{.kind = Motion::kCells, .a = from, .b = to, .row = row, .size = size},
                    have);
      }
    }
  } else {
    if (!caps_.cub.empty()) KeepShorter(best, ByCap(cub_, -d), have);
    KeepRepeatIfShorter(best, caps_.cub1, -d, have);
  }
  if (!caps_.hpa.empty()) KeepShorter(best, ByCap(hpa_, to), have);
  if (!have) best = ByCap(cup_, row, to);
  return best;
}

void FrameWriter::MoveCursor(int row, int col, std::string& out) {
  // The ways are sized first, and only the shortest is put together: by
  // cup, by the prefix alone, or by steps (the prefix, down or up, and
  // across, maybe after a carriage return).
  enum { kByCup, kByPrefix, kBySteps } way = kByCup;
  const Motion cup = ByCap(cup_, row, col);
  std::size_t best = cup.size;
  // At the right margin, where the last column was written, the row is
  // known but not the column (the wrap may be pending): a carriage return
  // takes the cursor to the row's start, and it goes on from there.
  const std::string* prefix = nullptr;
  if (cur_row_ >= 0 && cur_col_ < 0 && !caps_.cr.empty()) {
    prefix = &caps_.cr;
    cur_col_ = 0;
  }
  const std::size_t prefix_size = prefix ? prefix->size() : 0;
  if (row == cur_row_ && col == cur_col_ && prefix_size < best) {
    way = kByPrefix;
    best = prefix_size;
  }
  Motion down, across;
  bool back = false;  // a carriage return before across
  if (cur_row_ >= 0 && cur_col_ >= 0 && (row != cur_row_ || col != cur_col_)) {
    // Down or up first (the column stays), then across.
    bool have = row == cur_row_;
    const int d = row - cur_row_;
    if (!StepsSafely(cur_row_, row)) {
      // Absolute only.
    } else if (d > 0) {
      if (!caps_.cud.empty()) KeepShorter(down, ByCap(cud_, d), have);
      KeepRepeatIfShorter(down, caps_.cud1, d, have);
    } else if (d < 0) {
      if (!caps_.cuu.empty()) KeepShorter(down, ByCap(cuu_, -d), have);
      KeepRepeatIfShorter(down, caps_.cuu1, -d, have);
    }
    if (d != 0 && !caps_.vpa.empty()) KeepShorter(down, ByCap(vpa_, row), have);
    if (have) {
      across = Across(row, cur_col_, col);
      if (col < cur_col_ && !caps_.cr.empty()) {
        const Motion after_cr = Across(row, -1, col);
        if (caps_.cr.size() + after_cr.size < across.size) {
          across = after_cr;
          back = true;
        }
      }
      const std::size_t steps =
          prefix_size + down.size + (back ? caps_.cr.size() : 0) + across.size;
      if (steps < best) way = kBySteps;
    }
  }
  switch (way) {
    case kByCup:
      Put(cup, out);
      break;
    case kByPrefix:
      if (prefix) out += *prefix;
      break;
    case kBySteps:
      if (prefix) out += *prefix;
      Put(down, out);
      if (back) out += caps_.cr;
      Put(across, out);
      break;
  }
  cur_row_ = row;
  cur_col_ = col;
}

bool FrameWriter::StepsSafely(int from, int to) const {
  if (!region_set_) return true;
  if (to > from) return to <= region_bottom_ || from > region_bottom_;
  return to >= region_top_ || from < region_top_;
}

std::string FrameWriter::RegionReset() const {
  return Param(caps_.csr, 0, rows_ - 1);
}

void FrameWriter::Clear(std::string& out) {
  // The whole height scrolls again first: a clear is of the whole screen,
  // and what comes after it assumes no region.
  if (region_set_) {
    out += RegionReset();
    region_set_ = false;
  }
  // Cleared in the terminal's own colours: where a terminal erases in the
  // colour of the moment and where it does not (no bce), the result is the
  // same, and every cell of ours is painted over anyway.
  out += caps_.sgr0;
  pen_ = Pen{};
  pen_known_ = true;
  out += caps_.clear;
  cur_row_ = cur_col_ = 0;
  if (caps_.clear.empty()) cur_row_ = cur_col_ = -1;
  cleared_ = false;
}

int FrameWriter::RowsNeeded(const ScreenMemory& s) {
  return std::min(s.Rows(), ScreenMemory::kLayoutRows) - 1;
}

bool FrameWriter::Fits(const ScreenMemory& s) const {
  return rows_ >= RowsNeeded(s) && cols_ >= s.Cols();
}

int FrameWriter::FirstRowShown(const ScreenMemory& s, int rows) {
  const int hidden = s.Rows() - rows;
  if (hidden <= 0 || rows <= 0) return 0;
  const bool tall = s.FocusBottom() - s.FocusTop() + 1 > rows;
  int first = std::clamp(s.FocusBottom() - rows, 0, hidden);
  // A focus taller than the terminal loses the line that matters less: its
  // bottom line stays where it has words (the keys, the position), its top
  // line with the title otherwise.
  if (tall && !CarriesText(s, s.FocusBottom())) first = std::clamp(s.FocusTop() - 1, 0, hidden);
  // Moves the band as little as it takes to hold a screen row (0-based).
  const auto keep = [&](int row) {
    if (row < first) first = row;
    if (row >= first + rows) first = row - rows + 1;
  };
  const bool cursor = (s.CursorVisible() || s.Typing()) && s.OnScreen(s.CursorRow(), s.CursorCol());
  // The held rows (a message to read), then the cursor: where not both fit,
  // the cursor.
  if (s.HeldTop() > 0) {
    keep(s.HeldBottom() - 1);
    keep(s.HeldTop() - 1);
  }
  if (cursor) keep(s.CursorRow() - 1);
  return std::clamp(first, 0, hidden);
}

void FrameWriter::Draw(const ScreenMemory& s, bool mono, std::string& out) {
  const int first = FirstRowShown(s, rows_);
  const int rows = std::min(s.Rows() - first, rows_);
  const int cols = std::min(s.Cols(), cols_);
  const std::size_t cells = static_cast<std::size_t>(s.Rows()) * static_cast<std::size_t>(s.Cols());
  if (front_.size() != cells || screen_cols_ != s.Cols()) {
    screen_cols_ = s.Cols();
    cleared_ = true;
  }
  const bool fresh = cleared_;
  if (cleared_) {
    Clear(out);
    // What a cleared cell shows: a blank in the terminal's own colours.
    front_.assign(cells, uint32_t{' '} | (uint32_t{PenCode(Pen{})} << 8));
  }
  // front_ is by terminal row: it stays true when another band is shown.
  first_row_ = first;
  const int cursor_row = s.CursorRow() - 1 - first;
  const bool show = s.CursorVisible() && s.OnScreen(s.CursorRow(), s.CursorCol()) &&
                    cursor_row >= 0 && cursor_row < rows_ && s.CursorCol() <= cols_;
  // The cursor is hidden or shown before the cells: whoever waits for the
  // cells finds the cursor as it is meant to be.
  if (cursor_shown_ != (show ? 1 : 0)) {
    out += show ? caps_.cnorm : caps_.civis;
    cursor_shown_ = show ? 1 : 0;
  }
  if (fresh) {
    // A row at a time: its keys, then its cells.
    std::array<uint32_t, ScreenMemory::kCols> keys;
    want_afresh_ = keys.data();
    for (int r = 0; r < rows; ++r) {
      WantedCells(s, mono, r + first, cols, keys.data());
      Paint(rows, cols, out, r, r, true);
    }
    want_afresh_ = nullptr;
    if (show) MoveTo(cursor_row, s.CursorCol() - 1, out);
    return;
  }
  Wanted(s, mono, first, rows, cols);
  const Scroll move = FindScroll(rows, cols);
  if (move.by == 0) {
    Paint(rows, cols, out);
  } else {
    // Every way, and the one of fewest bytes is sent: the rows written
    // again in place; or moved by the terminal, by a count or a line at a
    // time from the block's edge, with the rows outside the block written
    // before or after.
    const State before = Save();
    // (Asked before the rows are written in place below.)
    bool outside_changed = false;
    for (int r = 0; r < rows && !outside_changed; ++r) {
      if (r >= move.top && r <= move.bottom) continue;
      const auto at = static_cast<std::ptrdiff_t>(r) * screen_cols_;
      outside_changed =
          !std::equal(want_.begin() + at, want_.begin() + at + cols, front_.begin() + at);
    }
    std::string best;
    Paint(rows, cols, best);
    State best_state = Save();
    // Only the ways that can differ: by a count and a line at a time where
    // the terminal has both and one line moves; the rows outside first
    // where any of them changed.
    const int n = std::abs(move.by);
    const bool has_count = !(move.by > 0 ? caps_.indn : caps_.rin).empty();
    const bool has_one = !(move.by > 0 ? caps_.ind : caps_.ri).empty();
    for (const bool counted : {true, false}) {
      if (MovesRegions() && (counted ? !has_count : !has_one || (has_count && n > 1))) continue;
      if (!MovesRegions() && !counted) continue;
      for (const bool outside_first : {false, true}) {
        if (outside_first && !outside_changed) continue;
        // The rows that come in blank in the pen of the moment too, where
        // what is written then needs no change of colours first.
        for (const bool in_pen : {false, true}) {
          State copy = before;
          Restore(std::move(copy));
          std::string bytes;
          if (outside_first) {
            Paint(rows, cols, bytes, 0, move.top - 1);
            Paint(rows, cols, bytes, move.bottom + 1, rows - 1);
          }
          if (in_pen && (!caps_.bce || !pen_known_ || pen_ == Pen{} || !ErasesIn(pen_))) continue;
          AppendScroll(move, counted, in_pen, bytes);
          Paint(rows, cols, bytes);
          if (bytes.size() < best.size()) {
            best = std::move(bytes);
            best_state = Save();
          }
        }
      }
    }
    Restore(std::move(best_state));
    out += best;
  }
  // A hidden cursor stays wherever the last cell left it.
  if (show) MoveTo(cursor_row, s.CursorCol() - 1, out);
}

void FrameWriter::Wanted(const ScreenMemory& s, bool mono, int first, int rows, int cols) {
  want_.assign(front_.size(), kUnknown);
  // The rows at once where they are whole (as both hold them in a row).
  if (cols == screen_cols_) {
    WantedCells(s, mono, first, rows * cols, want_.data());
    return;
  }
  for (int r = 0; r < rows; ++r) {
    WantedCells(s, mono, r + first, cols,
                want_.data() + static_cast<std::size_t>(r * screen_cols_));
  }
}

void FrameWriter::WantedCells(const ScreenMemory& s, bool mono, int row, int cols,
                              uint32_t* keys) const {
  const uint8_t* cells = s.Data() + static_cast<std::size_t>(row * s.Cols()) * 2;
  // The pen of the attribute before, as runs of cells share one.
  int last_attr = -1;
  uint32_t pen = 0;
  for (int c = 0; c < cols; ++c) {
    const uint8_t attr = cells[c * 2 + 1];
    if (attr != last_attr) {
      pen = uint32_t{PenCode(PenOf(attr, mono))} << 8;
      last_attr = attr;
    }
    uint8_t ch = cells[c * 2];
    if (mono && (attr & 0x77) == 0) ch = ' ';  // black on black shows nothing
    keys[c] = ch | pen;
  }
}

FrameWriter::State FrameWriter::Save() const {
  return State{front_,   pen_,        pen_known_,  cur_row_,
               cur_col_, region_set_, region_top_, region_bottom_};
}

void FrameWriter::Restore(State&& s) {
  front_ = std::move(s.front);
  pen_ = s.pen;
  pen_known_ = s.pen_known;
  cur_row_ = s.cur_row;
  cur_col_ = s.cur_col;
  region_set_ = s.region_set;
  region_top_ = s.region_top;
  region_bottom_ = s.region_bottom;
}

inline void FrameWriter::PaintCell(int r, int c, std::string& out) {
  const std::size_t i = static_cast<std::size_t>(r * screen_cols_ + c);
  const uint32_t key = WantRow(r)[c];
  if (r == cur_row_ && c == cur_col_ && c + 1 < cols_ && pen_known_ &&
      (key >> 8) == PenCode(pen_)) {
    front_[i] = key;
    out.append(glyph_[key & 0xFF].bytes, glyph_[key & 0xFF].size);
    ++cur_col_;
    return;
  }
  PaintCellAfresh(r, c, out);
}

int FrameWriter::PaintRun(int r, int c, int end, int last_changed, std::string& out) {
  PaintCell(r, c, out);
  // The next cells are written at once where the cursor is on the next
  // one, short of the right margin (which PaintCellAfresh minds).
  if (!pen_known_ || r != cur_row_ || cur_col_ != c + 1) return 1;
  const uint32_t code = PenCode(pen_);
  // Kept apart from the members while the bytes are put together (which
  // the compiler could otherwise not tell from them).
  const std::size_t base = static_cast<std::size_t>(r * screen_cols_);
  uint32_t* front = front_.data() + base;
  const uint32_t* want = WantRow(r);
  const Utf8Glyph* glyph = glyph_;
  const int last = std::min({end, cols_ - 1, c + ScreenMemory::kCols});
  // Three bytes a glyph at most, each cell's glyph copied whole (its bytes
  // and its size, which the next one's bytes overwrite).
  static_assert(sizeof(Utf8Glyph) == 4);
  char bytes[3 * ScreenMemory::kCols + 1];
  std::size_t size = 0;
  int next = c + 1;
  for (; next < last; ++next) {
    const uint32_t key = want[next];
    // As PaintCell writes the next cell of a run in the pen of the moment;
    // blanks that take fewer bytes erased are left to EraseBlanks (never
    // fewer than five of them).
    if (front[next] == key || (key >> 8) != code ||
        ((key & 0xFF) == ' ' && next + 4 < end && want[next + 4] == key &&
         BlanksToErase(r, next, end, next < last_changed) > 0)) {
      break;
    }
    front[next] = key;
    const Utf8Glyph& g = glyph[key & 0xFF];
    std::memcpy(bytes + size, &g, sizeof g);
    size += g.size;
  }
  cur_col_ = next;
  out.append(bytes, size);
  return next - c;
}

void FrameWriter::PaintCellAfresh(int r, int c, std::string& out) {
  const std::size_t i = static_cast<std::size_t>(r * screen_cols_ + c);
  const uint32_t key = WantRow(r)[c];
  const bool last_cell = r == rows_ - 1 && c == cols_ - 1;
  // The last cell of the terminal scrolls it where the wrap comes at
  // once: written with the wrap off, or not at all (and then not known).
  if (last_cell && caps_.am && !caps_.xenl && (caps_.rmam.empty() || caps_.smam.empty())) {
    front_[i] = kUnknown;
    return;
  }
  front_[i] = key;
  MoveTo(r, c, out);
  AppendPen(PenFromCode(static_cast<uint16_t>(key >> 8)), out);
  const bool unwrap = last_cell && caps_.am && !caps_.xenl;
  if (unwrap) out += caps_.rmam;
  out.append(glyph_[key & 0xFF].bytes, glyph_[key & 0xFF].size);
  if (unwrap) out += caps_.smam;
  // At the last column the cursor waits to wrap (or stays): its column is
  // not known for sure, but its row is, where it does not wrap at once.
  if (c + 1 >= cols_) {
    cur_col_ = -1;
    if (caps_.am && !caps_.xenl) cur_row_ = -1;
  } else {
    ++cur_col_;
  }
}

bool FrameWriter::ErasesIn(const Pen& p) const {
  // Blinking, reversed, underlined: not what an erased cell shows; and
  // without bce it shows the terminal's own colours only.
  return caps_.bce ? (p.attrs & ~kBold) == 0 : p == Pen{};
}

int FrameWriter::BlanksToErase(int r, int c, int cols, bool more_after) const {
  if (caps_.ech.empty()) return 0;
  const std::size_t base = static_cast<std::size_t>(r * screen_cols_);
  const uint32_t* want = WantRow(r);
  const uint32_t key = want[c];
  if (!ErasesIn(PenFromCode(static_cast<uint16_t>(key >> 8)))) return 0;
  // The run of these blanks, to its last cell that changed.
  int n = 0;
  for (int end = c; end < cols && want[end] == key; ++end) {
    if (front_[base + static_cast<std::size_t>(end)] != key) n = end - c + 1;
  }
  // An erase takes 4 bytes or more (ESC [ n X).
  if (n < 5) return 0;
  const std::size_t erase = ech_.Size(n);
  if (erase == 0 || erase >= static_cast<std::size_t>(n)) return 0;
  // Writing them moves the cursor past them; erasing leaves it, to be moved
  // on by a count (or to the column) where more is written after them.
  std::size_t after = 0;
  if (c + n < cols && more_after) {
    after = caps_.cuf.empty() ? static_cast<std::size_t>(n) : cuf_.Size(n);
    if (!caps_.hpa.empty()) after = std::min(after, hpa_.Size(c + n));
  }
  if (erase + after >= static_cast<std::size_t>(n)) return 0;
  return n;
}

int FrameWriter::EraseBlankRun(int r, int c, int cols, bool more_after, std::string& out) {
  const int n = BlanksToErase(r, c, cols, more_after);
  if (n == 0) return 0;
  const uint32_t key = WantRow(r)[c];
  MoveTo(r, c, out);
  AppendPen(PenFromCode(static_cast<uint16_t>(key >> 8)), out);
  ech_.Append(out, n);
  std::fill_n(front_.begin() + static_cast<std::ptrdiff_t>(r) * screen_cols_ + c, n, key);
  return n;
}

void FrameWriter::Paint(int rows, int cols, std::string& out, int from, int to, bool afresh) {
  if (to < 0 || to >= rows) to = rows - 1;
  // What painting a row changes, for trying it two ways.
  struct RowState {
    std::vector<uint32_t> cells;
    Pen pen;
    bool pen_known;
    int cur_row, cur_col;
  };
  const auto save = [&](int r) {
    const auto row = front_.begin() + static_cast<std::ptrdiff_t>(r) * screen_cols_;
    return RowState{std::vector<uint32_t>(row, row + cols), pen_, pen_known_, cur_row_, cur_col_};
  };
  const auto restore = [&](int r, const RowState& st) {
    std::copy(st.cells.begin(), st.cells.end(),
              front_.begin() + static_cast<std::ptrdiff_t>(r) * screen_cols_);
    pen_ = st.pen;
    pen_known_ = st.pen_known;
    cur_row_ = st.cur_row;
    cur_col_ = st.cur_col;
  };
  std::string in_order, pen_first, pen_first_back;
  for (int r = std::max(0, from); r <= to; ++r) {
    const std::size_t base = static_cast<std::size_t>(r * screen_cols_);
    const uint32_t* want = WantRow(r);
    const auto changed = [&](int c) {
      return front_[base + static_cast<std::size_t>(c)] != want[c];
    };
    const uint32_t code = pen_known_ ? PenCode(pen_) : kUnknown;
    const auto in_pen = [&](int c) { return (want[c] >> 8) == code; };
    if (cols <= 0) break;
    int last_changed = cols - 1;
    while (last_changed > 0 && !changed(last_changed)) --last_changed;
    if (!changed(last_changed)) continue;  // none did
    // A few cells in other pens among many in this one (a frame's sides
    // around a line of text) may be written after them; a few in this one
    // among many in others before them.
    // Not on a terminal just cleared: every row changes there, and as each
    // row's choice leaves the next another pen, trying them costs time at
    // start-up and saves no bytes over the screen (nor are the cells
    // counted there).
    int pen_cells = 0, other_cells = 0;
    if (!afresh) {
      for (int c = 0; c <= last_changed; ++c) {
        if (changed(c)) ++(in_pen(c) ? pen_cells : other_cells);
      }
    }
    const bool two_ways =
        !afresh && ((other_cells > 0 && other_cells <= 4 && pen_cells > other_cells) ||
                    (pen_cells > 0 && pen_cells <= 4 && other_cells > pen_cells));
    if (!two_ways) {
      for (int c = 0; c < cols; ++c) {
        if (!changed(c)) continue;
        if (const int n = EraseBlanks(r, c, cols, c < last_changed, out)) {
          c += n - 1;
        } else {
          c += PaintRun(r, c, cols, last_changed, out) - 1;
        }
      }
      continue;
    }
    const RowState before = save(r);
    std::vector<char> todo(static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c) todo[static_cast<std::size_t>(c)] = changed(c);
    in_order.clear();
    for (int c = 0; c < cols; ++c) {
      if (!todo[static_cast<std::size_t>(c)]) continue;
      if (const int n = EraseBlanks(r, c, cols, c < last_changed, in_order)) {
        c += n - 1;
      } else {
        PaintCell(r, c, in_order);
      }
    }
    // Or the cells in the pen of the moment first, then the others: a
    // colour change fewer where the others lie at the row's edges. A few
    // of them are also tried from the right (the far side of a frame
    // first, then the near one after a carriage return).
    RowState best = save(r);
    std::string* best_bytes = &in_order;
    for (const bool backwards : {false, true}) {
      if (backwards && pen_cells > 4) continue;
      std::string& bytes = backwards ? pen_first_back : pen_first;
      restore(r, before);
      bytes.clear();
      for (const bool first : {true, false}) {
        for (int i = 0; i < cols; ++i) {
          const int c = backwards && first ? cols - 1 - i : i;
          if (!todo[static_cast<std::size_t>(c)] || in_pen(c) != first) continue;
          // Cells are still to come after these: the others, or these later.
          const bool more = first || c < last_changed;
          if (const int n = backwards && first ? 0 : EraseBlanks(r, c, cols, more, bytes)) {
            i += n - 1;
          } else {
            PaintCell(r, c, bytes);
          }
        }
      }
      if (bytes.size() < best_bytes->size()) {
        best = save(r);
        best_bytes = &bytes;
      }
    }
    restore(r, best);
    out += *best_bytes;
  }
}

bool FrameWriter::MovesRegions() const {
  return !caps_.csr.empty() && (!caps_.ind.empty() || !caps_.indn.empty()) &&
         (!caps_.ri.empty() || !caps_.rin.empty());
}

FrameWriter::Scroll FrameWriter::FindScroll(int rows, int cols) const {
  Scroll best;
  const bool region = MovesRegions();
  const bool by_lines =
      (!caps_.il.empty() || !caps_.il1.empty()) && (!caps_.dl.empty() || !caps_.dl1.empty());
  if ((!region && !by_lines) || rows < 3) return best;
  const auto row_of = [&](const std::vector<uint32_t>& keys, int r) {
    return keys.data() + static_cast<std::ptrdiff_t>(r) * screen_cols_;
  };
  const std::size_t bytes = static_cast<std::size_t>(cols) * sizeof(uint32_t);
  // Rows told apart by a hash first, so that trying every move stays cheap.
  const auto hash = [&](const std::vector<uint32_t>& keys, int r) {
    uint64_t h = 1469598103934665603u;
    const uint32_t* p = row_of(keys, r);
    for (int c = 0; c < cols; ++c) h = (h ^ p[c]) * 1099511628211u;
    return h;
  };
  std::vector<uint64_t> want_hash(static_cast<std::size_t>(rows));
  std::vector<uint64_t> front_hash(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    want_hash[static_cast<std::size_t>(r)] = hash(want_, r);
    front_hash[static_cast<std::size_t>(r)] = hash(front_, r);
  }
  const auto same = [&](int want_row, int front_row) {
    return want_hash[static_cast<std::size_t>(want_row)] ==
               front_hash[static_cast<std::size_t>(front_row)] &&
           std::memcmp(row_of(want_, want_row), row_of(front_, front_row), bytes) == 0;
  };
  std::vector<char> shown(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) shown[static_cast<std::size_t>(r)] = same(r, r);
  int best_gain = 0;
  for (int k = 1 - rows; k < rows; ++k) {
    if (k == 0) continue;
    // Rows r of want_ that the terminal shows at row r + k now: a run of
    // them moves as one block.
    int run_start = -1, gain = 0;
    for (int r = std::max(0, -k); r <= std::min(rows, rows - k); ++r) {
      const bool moved = r < std::min(rows, rows - k) && same(r, r + k);
      if (moved) {
        if (run_start < 0) run_start = r;
        gain += shown[static_cast<std::size_t>(r)] ? 0 : 1;
        continue;
      }
      if (run_start >= 0 && gain > best_gain) {
        best_gain = gain;
        // The block holds the rows that move and those that come in.
        best = k > 0 ? Scroll{run_start, r - 1 + k, k} : Scroll{run_start + k, r - 1, k};
      }
      run_start = -1;
      gain = 0;
    }
  }
  return best;
}

void FrameWriter::AppendScroll(const Scroll& m, bool counted, bool in_pen, std::string& out) {
  const int n = std::abs(m.by);
  // Rows come in blank: on a terminal with bce in the background of the
  // moment, so the pen is first set to that of most blanks that come in
  // (or kept, where in_pen); elsewhere in the terminal's own colours,
  // which serve with bce or without.
  Pen fill;
  if (caps_.bce && in_pen) {
    fill = pen_;
  } else if (caps_.bce) {
    std::vector<std::pair<uint16_t, int>> counts;
    const int from = m.by > 0 ? m.bottom - n + 1 : m.top;
    for (int r = from; r < from + n; ++r) {
      for (int c = 0; c < screen_cols_; ++c) {
        const uint32_t key = want_[static_cast<std::size_t>(r * screen_cols_ + c)];
        if (key == kUnknown || (key & 0xFF) != ' ') continue;
        const uint16_t code = static_cast<uint16_t>(key >> 8);
        if (!ErasesIn(PenFromCode(code))) continue;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& e) { return e.first == code; });
        if (it == counts.end()) {
          counts.push_back({code, 1});
        } else {
          ++it->second;
        }
      }
    }
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most != counts.end()) fill = PenFromCode(most->first);
  }
  if (fill == Pen{}) {
    out += caps_.sgr0;
    pen_ = Pen{};
    pen_known_ = true;
  } else {
    AppendPen(fill, out);
  }
  const auto times = [&](const std::string& by_count, const std::string& one) {
    if (!by_count.empty() && (one.empty() || n > 1)) return Param(by_count, n);
    return Repeat(one, n);
  };
  if (MovesRegions()) {
    const bool whole = m.top == 0 && m.bottom == rows_ - 1;
    const bool same = region_set_ ? region_top_ == m.top && region_bottom_ == m.bottom : whole;
    if (!same) {
      out += Param(caps_.csr, m.top, m.bottom);
      cur_row_ = cur_col_ = -1;  // the cursor goes home
      region_set_ = !whole;
      region_top_ = m.top;
      region_bottom_ = m.bottom;
    }
    // A line feed or index at the edge leaves the cursor where it was.
    const auto keeps = [](const std::string& one) {
      return one == "\n" ||
             one ==
                 "\x1b"
                 "D" ||
             one == "\x1bM";
    };
    const std::string& by_count = m.by > 0 ? caps_.indn : caps_.rin;
    const std::string& one = m.by > 0 ? caps_.ind : caps_.ri;
    if (!by_count.empty() && (one.empty() || counted)) {
      out += Param(by_count, n);
      cur_row_ = cur_col_ = -1;
    } else {
      const int edge = m.by > 0 ? m.bottom : m.top;
      MoveTo(edge, cur_row_ >= 0 && cur_col_ >= 0 ? cur_col_ : 0, out);
      out += Repeat(one, n);
      if (!keeps(one)) cur_row_ = cur_col_ = -1;
    }
    if (region_set_ && !KeepsRegion()) {
      out += RegionReset();
      region_set_ = false;
      cur_row_ = cur_col_ = -1;
    }
  } else {
    // Deleted lines take the rows below up, inserted ones push them down
    // (off the terminal's end): deleting and inserting as many leaves the
    // rows outside the block where they were.
    const std::string del = times(caps_.dl, caps_.dl1);
    const std::string ins = times(caps_.il, caps_.il1);
    const bool to_end = m.bottom >= rows_ - 1;
    if (m.by > 0) {
      MoveTo(m.top, 0, out);
      out += del;
      cur_row_ = cur_col_ = -1;
      if (!to_end) {
        MoveTo(m.bottom - n + 1, 0, out);
        out += ins;
      }
    } else {
      if (!to_end) {
        MoveTo(m.bottom - n + 1, 0, out);
        out += del;
        cur_row_ = cur_col_ = -1;
      }
      MoveTo(m.top, 0, out);
      out += ins;
    }
    cur_row_ = cur_col_ = -1;
  }
  // front_ as the terminal now shows it.
  const uint32_t blank = uint32_t{' '} | (uint32_t{PenCode(fill)} << 8);
  const auto row = [&](int r) {
    return front_.begin() + static_cast<std::ptrdiff_t>(r) * screen_cols_;
  };
  if (m.by > 0) {
    for (int r = m.top; r <= m.bottom - n; ++r) std::copy(row(r + n), row(r + n + 1), row(r));
    for (int r = m.bottom - n + 1; r <= m.bottom; ++r)
      std::fill(row(r), row(r) + screen_cols_, blank);
  } else {
    for (int r = m.bottom; r >= m.top + n; --r) std::copy(row(r - n), row(r - n + 1), row(r));
    for (int r = m.top; r < m.top + n; ++r) std::fill(row(r), row(r) + screen_cols_, blank);
  }
}

void FrameWriter::DrawMessage(std::string_view text, std::string& out) {
  Clear(out);
  int row = 0;
  while (!text.empty() && row < rows_) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, std::min(end, static_cast<std::size_t>(cols_)));
    if (row > 0) out += Param(caps_.cup, row, 0);
    out += line;
    text.remove_prefix(std::min(end + 1, text.size()));
    ++row;
  }
  if (cursor_shown_ != 0) out += caps_.civis;
  cursor_shown_ = 0;
  // Whatever comes next is painted afresh.
  cleared_ = true;
  pen_known_ = false;
  cur_row_ = cur_col_ = -1;
}

std::string FrameWriter::LeaveSequence() const {
  std::string out = (region_set_ ? RegionReset() : std::string()) + caps_.sgr0 + caps_.cnorm;
  // Without an alternate screen the program's screen is cleared away.
  out += caps_.rmcup.empty() ? caps_.clear : caps_.rmcup;
  return out;
}

std::string FrameWriter::EnterSequence() const {
  return caps_.smcup;
}

std::string FrameWriter::Coloured(std::string_view utf8, uint8_t attr, bool mono) const {
  if (mono || colours_ == 0) return std::string(utf8);
  int fg = attr & 15;
  std::string out;
  if (colours_ == 8 && (fg & 8)) {
    out += bold_.seq;
    fg &= 7;
  }
  out += fg_[static_cast<std::size_t>(fg)].seq;
  out += bg_[static_cast<std::size_t>((attr >> 4) & 7)].seq;
  out += utf8;
  out += caps_.sgr0;
  return out;
}

}  // namespace bwq
