#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/halt.h"
#include "platform/key_decoder.h"
#include "platform/terminal/terminal.h"

// curses.h defines these as macros, which clash with the names of our methods.
#undef Bell
#undef Idle

namespace bwq {

namespace {

// What a signal handler needs to give the terminal back: only plain data, so
// that it can be used from a handler (write and tcsetattr are
// async-signal-safe; curses is not).
struct RestoreState {
  volatile sig_atomic_t armed = 0;  // 1 while the program holds the terminal
  int fd = -1;
  struct termios modes {};
  char reset[256] = {};
  std::size_t reset_len = 0;
  // While a key is read on the handed-over terminal: the modes to put back.
  volatile sig_atomic_t pause_armed = 0;
  struct termios pause_modes {};
};
RestoreState g_restore;

volatile sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};  // written by the SIGWINCH handler to end a poll

void RestoreFromSignal() {
  if (g_restore.pause_armed) {
    g_restore.pause_armed = 0;
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.pause_modes);
  }
  if (!g_restore.armed) return;
  g_restore.armed = 0;
  std::size_t done = 0;
  while (done < g_restore.reset_len) {
    ssize_t n = write(g_restore.fd, g_restore.reset + done, g_restore.reset_len - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  tcsetattr(g_restore.fd, TCSANOW, &g_restore.modes);
}

extern "C" void OnEndingSignal(int sig) {
  int saved = errno;
  // A program the shell runs would otherwise live on without it (the kernel
  // hangs up only on a session leader's end).
  int child = ForegroundChild();
  if (child > 0 && (sig == SIGTERM || sig == SIGHUP)) {
    if (kill(-child, sig) != 0) kill(child, sig);
  }
  RestoreFromSignal();
  // SA_RESETHAND has put back the default action; deliver it now so the
  // exit status tells the signal.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  errno = saved;
}

extern "C" void OnResize(int) {
  int saved = errno;
  g_resized = 1;
  if (g_wake[1] >= 0) {
    char b = 1;
    ssize_t ignored = write(g_wake[1], &b, 1);
    (void)ignored;
  }
  errno = saved;
}

void DrainWake() {
  char drain[64];
  while (g_wake[0] >= 0 && read(g_wake[0], drain, sizeof drain) > 0) {
  }
}

// What a program may have left on that the shell's screen does not use:
// mouse reporting (every protocol), focus events, bracketed paste,
// application cursor keys and keypad, origin and insert mode, a scrolling
// region, and autowrap off.
constexpr std::string_view kModeReset =
    "\033[?1000l\033[?1002l\033[?1003l\033[?1005l\033[?1006l\033[?1015l\033[?1004l"
    "\033[?2004l\033[?1l\033>\033[?6l\033[4l\033[?7h\033[r";

int64_t NowMsMonotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Terminal colour numbers of the DOS colours 0-15, whose order (blue before
// red) differs from the terminal's.
constexpr short kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
constexpr short kBrown256 = 130;  // a dark orange-brown, not the dark yellow of ANSI 3
constexpr int kDefaultCombo = 7;  // light grey on black: colour pair 0

bool NoColorRequested() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}

// The text is written with ncursesw as UTF-8; a non-UTF-8 locale would turn
// the box-drawing characters into question marks.
void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  const char* cs = nl_langinfo(CODESET);
  if (cs && std::strcmp(cs, "UTF-8") == 0) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

}  // namespace

int64_t MonotonicTime::NowMs() {
  return NowMsMonotonic();
}

struct TerminalDevice::Impl {
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int fd = -1;      // the terminal: keys are read and sizes asked here
  int out_fd = -1;  // and written here
  bool suspended = false;
  int colours = 0;
  // Pair 0 is the terminal's own colours; combination c has pair c + 1.
  bool own_pair_zero = false;
  KeyDecoder decoder;
  int64_t mark_ms = 0;  // when the decoder last heard of the time
  const ScreenMemory* last = nullptr;
  std::vector<uint32_t> front;  // what the terminal shows, per cell
  bool too_small = false;
  int cursor_state = -1;  // 0 hidden, 1 shown, -1 unknown

  bool OpenFiles(int input_fd, int output_fd, const char* term_type);
  void Close();
  void Invalidate() {
    std::fill(front.begin(), front.end(), ~uint32_t{0});
    cursor_state = -1;
  }
  void SetupColours();
  // The colour pair of a combination fg + 16 * bg (8 * bg on 8 colours).
  short PairOf(int combo) const;
  void DrawCell(int row, int col, uint8_t ch, uint8_t attr, bool mono);
  void Present(const ScreenMemory& screen);
  void ShowTooSmall(int rows_needed);
  void CheckResize();
  // Waits at most wait_ms (negative: without limit) for input and feeds it
  // to the decoder, telling it of the time that passed.
  void Pump(int wait_ms);
  // Draws every cell again from the screen memory (Ctrl-L).
  void Repaint();
};

bool TerminalDevice::Impl::OpenFiles(int input_fd, int output_fd, const char* term_type) {
  if (!isatty(input_fd) || !isatty(output_fd)) return false;
  // Both streams get descriptors of their own, close-on-exec: children must
  // not inherit the terminal through us.
  int o = fcntl(output_fd, F_DUPFD_CLOEXEC, 3);
  int i = fcntl(input_fd, F_DUPFD_CLOEXEC, 3);
  if (o < 0 || i < 0) {
    if (o >= 0) close(o);
    if (i >= 0) close(i);
    return false;
  }
  out = fdopen(o, "w");
  in = fdopen(i, "r");
  if (!out || !in) {
    if (out)
      fclose(out);
    else
      close(o);
    if (in)
      fclose(in);
    else
      close(i);
    out = in = nullptr;
    return false;
  }
  fd = i;
  out_fd = o;
  if (tcgetattr(fd, &g_restore.modes) != 0) {
    Close();
    return false;
  }
  UseUtf8Locale();
  screen = newterm(term_type, out, in);
  if (!screen) {
    Close();
    return false;
  }
  set_term(screen);
  // ncurses takes a terminal that cannot place the cursor (a dumb one) and
  // would draw every screen blindly: that is no terminal for a full screen.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (!cup || cup == reinterpret_cast<const char*>(-1)) {
    Close();
    return false;
  }
  cbreak();  // Ctrl-C still ends the program (with the terminal given back)
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  SetupColours();

  // What a signal handler writes to give the terminal back.
  std::string reset;
  for (const char* cap : {"sgr0", "cnorm", "rmcup"}) {
    char* s = tigetstr(const_cast<char*>(cap));
    if (s && s != reinterpret_cast<char*>(-1)) reset += s;
  }
  g_restore.reset_len = std::min(reset.size(), sizeof(g_restore.reset));
  std::memcpy(g_restore.reset, reset.data(), g_restore.reset_len);
  g_restore.fd = o;

  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnResize;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  // While the program is stopped (Ctrl-Z) the shell has the terminal, and a
  // resize then signals the shell only: continuing counts as a resize.
  sigaction(SIGCONT, &sa, nullptr);

  g_restore.armed = 1;
  mark_ms = NowMsMonotonic();
  cursor_state = -1;
  return true;
}

void TerminalDevice::Impl::SetupColours() {
  colours = 0;
  own_pair_zero = false;
  if (NoColorRequested() || !has_colors()) return;
  if (start_color() != OK) return;
  if (COLORS >= 256 && COLOR_PAIRS >= 128) {
    colours = 256;
  } else if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    colours = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colours = 8;
  } else {
    return;
  }
  int fgs = colours == 8 ? 8 : 16;
  auto colour = [&](int dos) -> short {
    if (colours == 256 && dos == 6) return kBrown256;
    return kAnsi[dos];
  };
  // ncurses ends every update by going back to pair 0. Where there are pairs
  // enough, pair 0 keeps the terminal's own colours, which no cell uses, and
  // each combination has a pair of its own: going back then costs a reset
  // and no colour settings. Otherwise (an 8-colour terminal has only 64
  // pairs, pair 0 included) light grey on black is pair 0, and its number
  // goes to the combination it displaced.
  own_pair_zero = COLOR_PAIRS > fgs * 8 && use_default_colors() == OK;
  if (!own_pair_zero) assume_default_colors(colour(7), colour(0));
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < fgs; ++fg) {
      short pair = PairOf(fg + fgs * bg);
      if (pair != 0) init_pair(pair, colour(fg), colour(bg));
    }
  }
}

short TerminalDevice::Impl::PairOf(int combo) const {
  if (own_pair_zero) return static_cast<short>(combo + 1);
  return static_cast<short>(combo == kDefaultCombo ? 0 : combo == 0 ? kDefaultCombo : combo);
}

void TerminalDevice::Impl::Close() {
  g_restore.armed = 0;
  if (screen) {
    if (!suspended) endwin();
    delscreen(screen);
    screen = nullptr;
  }
  if (out) fclose(out);
  if (in) fclose(in);
  out = in = nullptr;
  fd = out_fd = -1;
  suspended = false;
  last = nullptr;
  front.clear();
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  sigaction(SIGCONT, &sa, nullptr);
}

void TerminalDevice::Impl::DrawCell(int row, int col, uint8_t ch, uint8_t attr, bool mono) {
  attr_t a = A_NORMAL;
  short pair = 0;
  if (attr & 0x80) a |= A_BLINK;
  if (mono) {
    // The monochrome adapter: foreground 0 is invisible on background 0 and
    // reverse on 7, foreground 1 on 0 is underlined, bit 3 is intensity.
    int fg = attr & 7;
    int bg = (attr >> 4) & 7;
    if (attr & 8) a |= A_BOLD;
    if (fg == 0 && bg == 0) {
      ch = ' ';
      a = A_NORMAL;
    } else if (fg == 0 && bg == 7) {
      a |= A_REVERSE;
    } else if (fg == 1 && bg == 0) {
      a |= A_UNDERLINE;
    }
  } else {
    int fg = attr & 15;
    int bg = (attr >> 4) & 7;
    int fgs = 16;
    if (colours == 8) {
      fgs = 8;
      if (fg & 8) a |= A_BOLD;
      fg &= 7;
    }
    pair = PairOf(fg + fgs * bg);
  }
  wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(ch)), 0};
  cchar_t cell;
  setcchar(&cell, text, a, pair, nullptr);
  mvwadd_wch(stdscr, row, col, &cell);
}

void TerminalDevice::Impl::ShowTooSmall(int rows_needed) {
  if (!too_small) {
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    std::string text = "Please enlarge the terminal to " + std::to_string(ScreenMemory::kCols) +
                       "x" + std::to_string(rows_needed) + " (it is " + std::to_string(COLS) + "x" +
                       std::to_string(LINES) + ").";
    if (static_cast<int>(text.size()) > COLS) text.resize(static_cast<std::size_t>(COLS));
    mvwaddnstr(stdscr, 0, 0, text.c_str(), COLS);
    too_small = true;
  }
  curs_set(0);
  cursor_state = 0;
  wrefresh(stdscr);
  Invalidate();
}

void TerminalDevice::Impl::Present(const ScreenMemory& s) {
  if (!screen || suspended) return;
  last = &s;
  CheckResize();
  const int rows = s.Rows();
  const int cols = s.Cols();
  if (LINES < rows || COLS < cols) {
    ShowTooSmall(rows);
    return;
  }
  if (too_small) {
    too_small = false;
    werase(stdscr);
    clearok(curscr, TRUE);
    Invalidate();
  }
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  if (front.size() != cells) {
    front.assign(cells, ~uint32_t{0});
    werase(stdscr);
  }
  const bool mono = colours == 0 || s.VideoMode() == 7;
  const uint8_t* data = s.Data();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                      static_cast<std::size_t>(c);
      uint8_t ch = data[i * 2];
      uint8_t attr = data[i * 2 + 1];
      uint32_t key = ch | (uint32_t{attr} << 8) | (mono ? 1u << 16 : 0u);
      if (front[i] == key) continue;
      front[i] = key;
      DrawCell(r, c, ch, attr, mono);
    }
  }
  bool show = s.CursorVisible() && s.OnScreen(s.CursorRow(), s.CursorCol());
  // A hidden cursor is left wherever the last update put it: no bytes for
  // moving it back.
  leaveok(stdscr, show ? FALSE : TRUE);
  if (show) wmove(stdscr, s.CursorRow() - 1, s.CursorCol() - 1);
  if (cursor_state != (show ? 1 : 0)) {
    curs_set(show ? 1 : 0);
    cursor_state = show ? 1 : 0;
  }
  wrefresh(stdscr);
}

void TerminalDevice::Impl::CheckResize() {
  if (!g_resized || !screen || suspended) return;
  g_resized = 0;
  DrainWake();
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  // resize_term, not resizeterm: we repaint everything ourselves anyway.
  resize_term(ws.ws_row, ws.ws_col);
  too_small = false;
  werase(stdscr);
  clearok(curscr, TRUE);
  front.clear();
  if (last) Present(*last);
}

void TerminalDevice::Impl::Repaint() {
  if (!screen || suspended || !last) return;
  clearok(curscr, TRUE);
  Invalidate();
  Present(*last);
}

void TerminalDevice::Impl::Pump(int wait_ms) {
  int left = decoder.MsUntilTimeout();
  if (left >= 0 && (wait_ms < 0 || left < wait_ms)) wait_ms = left;
  pollfd fds[2] = {{fd, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  int n = poll(fds, g_wake[0] >= 0 ? 2 : 1, wait_ms);
  // The news of a resize is kept in g_resized; the pipe only ends the wait,
  // and left full it would end every later one at once (while the terminal
  // is handed over, nobody takes up the resize).
  if (n > 0 && (fds[1].revents & POLLIN)) DrainWake();
  int64_t now = NowMsMonotonic();
  bool got = false;
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    unsigned char buf[256];
    ssize_t r = read(fd, buf, sizeof buf);
    if (r > 0) {
      for (ssize_t k = 0; k < r; ++k) decoder.Add(buf[k]);
      got = true;
    } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone: end as a hang-up would.
      raise(SIGHUP);
    }
  }
  // Ctrl-L asks for a fresh screen; on the handed-over terminal there is
  // none of ours to draw.
  if (decoder.TakeRepaint()) Repaint();
  if (got) {
    mark_ms = now;
  } else {
    decoder.Timeout(static_cast<int>(now - mark_ms));
    mark_ms = now;
  }
  CheckResize();
}

TerminalDevice::TerminalDevice() : impl_(std::make_unique<Impl>()) {}

TerminalDevice::~TerminalDevice() {
  Shutdown();
}

bool TerminalDevice::Open() {
  if (impl_->screen) return true;
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  bool ok = false;
  if (tty >= 0) {
    ok = impl_->OpenFiles(tty, tty, nullptr);
    close(tty);
  }
  if (!ok) ok = impl_->OpenFiles(STDIN_FILENO, STDOUT_FILENO, nullptr);
  return ok;
}

bool TerminalDevice::OpenOn(int tty_fd, const char* term_type) {
  if (impl_->screen) return true;
  return impl_->OpenFiles(tty_fd, tty_fd, term_type);
}

bool TerminalDevice::IsOpen() const {
  return impl_->screen != nullptr;
}
bool TerminalDevice::Monochrome() const {
  return impl_->colours == 0;
}
int TerminalDevice::Colours() const {
  return impl_->colours;
}

void TerminalDevice::Present(const ScreenMemory& screen) {
  impl_->Present(screen);
}

bool TerminalDevice::WaitKey(int timeout_ms) {
  Impl& d = *impl_;
  if (d.decoder.HasKey()) return true;
  if (!d.screen) return false;
  int64_t deadline = NowMsMonotonic() + std::max(0, timeout_ms);
  for (;;) {
    int wait = -1;
    if (timeout_ms >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - NowMsMonotonic()));
    d.Pump(wait);
    if (d.decoder.HasKey()) return true;
    if (timeout_ms >= 0 && NowMsMonotonic() >= deadline) return false;
  }
}

int TerminalDevice::TakeKey() {
  return impl_->decoder.TakeKey();
}

void TerminalDevice::Idle(int ms) {
  Impl& d = *impl_;
  if (!d.screen) return;
  int64_t deadline = NowMsMonotonic() + std::max(0, ms);
  for (;;) {
    int64_t left = deadline - NowMsMonotonic();
    if (left <= 0) return;
    d.Pump(static_cast<int>(left));
  }
}

void TerminalDevice::Bell() {
  if (impl_->screen && !impl_->suspended) beep();
}

void TerminalDevice::Suspend() {
  Impl& d = *impl_;
  if (!d.screen || d.suspended) return;
  def_prog_mode();
  endwin();  // normal screen, cursor shown, the modes the terminal came with
  d.suspended = true;
  g_restore.armed = 0;
}

void TerminalDevice::Resume() {
  Impl& d = *impl_;
  if (!d.screen || !d.suspended) return;
  d.suspended = false;
  g_restore.armed = 1;
  ssize_t ignored = write(d.out_fd, kModeReset.data(), kModeReset.size());
  (void)ignored;
  reset_prog_mode();
  // The child may have left anything on the terminal, and it may have been
  // resized meanwhile: ask its size and repaint every cell.
  g_resized = 1;
  d.front.clear();
  d.cursor_state = -1;
  clearok(curscr, TRUE);
  d.CheckResize();
  if (d.last) d.Present(*d.last);
}

void TerminalDevice::Shutdown() {
  impl_->Close();
}

int TerminalDevice::AvailableRows() {
  if (!impl_->screen) return ScreenMemory::kLayoutRows;
  return std::max(LINES, ScreenMemory::kLayoutRows);
}

bool TerminalDevice::WriteWhileSuspended(std::string_view utf8) {
  Impl& d = *impl_;
  if (d.out_fd < 0 || !d.suspended) return false;
  std::size_t done = 0;
  while (done < utf8.size()) {
    ssize_t n = write(d.out_fd, utf8.data() + done, utf8.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool TerminalDevice::WriteWhileSuspended(std::string_view utf8, uint8_t attr) {
  Impl& d = *impl_;
  if (d.colours == 0 || Screen().VideoMode() == 7) return WriteWhileSuspended(utf8);
  auto cap = [](const char* name) -> const char* {
    const char* s = tigetstr(const_cast<char*>(name));
    return s && s != reinterpret_cast<const char*>(-1) ? s : nullptr;
  };
  const char* setaf = cap("setaf");
  const char* setab = cap("setab");
  const char* sgr0 = cap("sgr0");
  if (!setaf || !setab || !sgr0) return WriteWhileSuspended(utf8);
  int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  std::string text;
  if (d.colours == 8 && (fg & 8)) {
    if (const char* bold = cap("bold")) text += bold;
    fg &= 7;
  }
  auto colour = [&](int dos) -> int {
    return d.colours == 256 && dos == 6 ? kBrown256 : kAnsi[dos];
  };
  text += tiparm(setaf, colour(fg));
  text += tiparm(setab, colour(bg));
  text += utf8;
  text += sgr0;
  return WriteWhileSuspended(text);
}

void TerminalDevice::ClearWhileSuspended() {
  const char* clear = tigetstr(const_cast<char*>("clear"));
  if (clear && clear != reinterpret_cast<const char*>(-1)) WriteWhileSuspended(clear);
}

int TerminalDevice::ReadKeyWhileSuspended() {
  Impl& d = *impl_;
  if (!d.screen) return -1;
  if (!d.suspended) return Device::ReadKeyWhileSuspended();
  termios saved{};
  bool have = tcgetattr(d.fd, &saved) == 0;
  if (have) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // A signal that ends the program during the read puts the modes back.
    g_restore.pause_modes = saved;
    g_restore.pause_armed = 1;
    tcsetattr(d.fd, TCSANOW, &raw);
  }
  while (!d.decoder.HasKey()) d.Pump(-1);
  if (have) {
    tcsetattr(d.fd, TCSANOW, &saved);
    g_restore.pause_armed = 0;
  }
  int k = d.decoder.TakeKey();
  if (k == 0 && d.decoder.HasKey()) d.decoder.TakeKey();
  return k;
}

// Every signal whose default action ends the process, except SIGKILL and
// SIGSTOP, which cannot be caught, and SIGXFSZ, which is ignored.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
                                  SIGTRAP, SIGIO,   SIGPWR,  SIGSTKFLT, SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL,  SIGABRT};

void InstallTerminalSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnEndingSignal;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kEndingSignals) sigaction(sig, &sa, nullptr);
  // Past a file-size limit a write fails with EFBIG, as on a full disk, and
  // is reported so; the signal would end the program in the middle of it.
  // (A started program gets every signal's default action back.)
  signal(SIGXFSZ, SIG_IGN);
}

std::string UnusableTerminalReason(const char* term, bool on_terminal) {
  if (!on_terminal) return "standard input and output are not a terminal";
  if (!term || !*term) {
    return "TERM is not set (set it to the terminal's type, for example TERM=xterm-256color)";
  }
  const std::string named = std::string("TERM=") + term;
  // A terminal description of our own, apart from any screen in use; the
  // descriptor only serves to ask the size, which is not needed here.
  TERMINAL* saved = cur_term;
  int status = 0;
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  bool loaded = setupterm(term, null_fd, &status) == OK;
  std::string reason;
  if (!loaded) {
    reason = status == 1 ? named + " is a printing terminal" : named + " is unknown to terminfo";
  } else {
    const char* cup = tigetstr(const_cast<char*>("cup"));
    reason = !cup || cup == reinterpret_cast<const char*>(-1) ? named + " has no cursor addressing"
                                                              : named + " could not be opened";
    del_curterm(cur_term);
  }
  set_curterm(saved);
  if (null_fd >= 0) close(null_fd);
  return reason;
}

int RunOnTerminal(int argc, char** argv, const std::function<void()>& body) {
  static TerminalDevice device;
  static MonotonicTime time;
  const char* name = argc > 0 && argv && argv[0] ? argv[0] : "program";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  if (!device.Open()) {
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    bool on_terminal = tty >= 0 || (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO));
    if (tty >= 0) close(tty);
    std::fprintf(stderr, "%s: needs a terminal that can show a full screen: %s\n", name,
                 UnusableTerminalReason(std::getenv("TERM"), on_terminal).c_str());
    return 1;
  }
  host::Install(&device, &time);
  Screen().SetVideoMode(device.Monochrome() ? 7 : 3);
  InstallTerminalSignalHandlers();
  int code = 0;
  try {
    code = RunProgram(body);
  } catch (...) {
    // Whatever escapes still finds the terminal given back.
    device.Shutdown();
    throw;
  }
  device.Shutdown();
  return code;
}

}  // namespace bwq

// ncurses keeps some of its tables until the process ends; that is no leak
// of ours, and the leak checker of a sanitizer build must not fail a run for it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libtinfo\nleak:libncursesw\n";
}
