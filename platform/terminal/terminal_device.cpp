#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "platform/halt.h"
#include "platform/key_decoder.h"
#include "platform/settings.h"
#include "platform/start_steps.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/terminal.h"

namespace bwq {

namespace {

// What a signal handler needs to give the terminal back and take it again:
// only plain data, so that it can be used from a handler (write, tcgetattr
// and tcsetattr are async-signal-safe).
struct RestoreState {
  volatile sig_atomic_t armed = 0;  // 1 while the program holds the terminal
  int fd = -1;
  struct termios modes {};  // the terminal's modes as it came to us
  char leave[256] = {};
  std::size_t leave_len = 0;
  char enter[128] = {};
  std::size_t enter_len = 0;
  // While the writer keeps a scroll region set: what gives the terminal its
  // whole height again, in slot region (0 or 1; -1 none), written before
  // leave. The other slot is filled before the slot is changed.
  char region_reset[2][32] = {};
  std::size_t region_reset_len[2] = {};
  volatile sig_atomic_t region = -1;
  // While a key is read on the handed-over terminal: the modes to put back.
  volatile sig_atomic_t pause_armed = 0;
  struct termios pause_modes {};
  // Mouse reporting as last asked of the terminal; the leave sequence turns
  // it off, and taking the terminal again after a stop turns it back on.
  volatile sig_atomic_t mouse_on = 0;
};
RestoreState g_restore;

// xterm's button reporting (presses and releases, no motion) in its SGR
// form, which has no limit on rows and columns; a terminal that knows the
// first but not the second reports in the X10 form, which the key decoder
// reads too.
constexpr std::string_view kMouseOn = "\033[?1000h\033[?1006h";
constexpr std::string_view kMouseOff = "\033[?1006l\033[?1000l";

// Under the enlarge message: the keys typed there are dropped, so nothing
// acts on the screen that cannot be seen.
constexpr std::string_view kTooSmallHelp = "Ctrl-C ends the program; other keys do nothing here.";

volatile sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};  // written by the SIGWINCH handler to end a poll

// How long a signal handler waits, in all, for a terminal that takes no
// output (stopped, or its reader gone) before it gives up the write.
constexpr int kSignalWriteWaitMs = 400;
constexpr int kSignalWriteStepMs = 50;

// Never blocks: the descriptor is non-blocking for the time of the write,
// and a terminal that takes nothing is waited for a bounded time. Gives
// whether everything was written.
bool WriteAllFromSignal(const char* bytes, std::size_t len) {
  const int fd = g_restore.fd;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::size_t done = 0;
  int waited = 0;
  while (done < len) {
    ssize_t n = write(fd, bytes + done, len - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    if (waited >= kSignalWriteWaitMs) break;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, kSignalWriteStepMs);
    waited += kSignalWriteStepMs;
  }
  // The descriptor's flags are shared with whoever else holds the terminal
  // (the fallback to standard output): they are put back as they were.
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
  return done == len;
}

// Our modes on top of the terminal's: keys one by one without echo, Enter
// as CR, and no CR added to a line feed (a line feed moves the cursor down).
// Ctrl-C still ends the program, with the terminal given back.
// Keys one by one without echo, on top of the given modes.
termios SingleKeyModes(const termios& modes) {
  termios t = modes;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// No flow control: Ctrl-S is a key like any other, and never stops the
// screen's output (a program blocked in writing would take no keys, and a
// signal's restore could not be written). A key that signals (Ctrl-C,
// Ctrl-\) does not throw away output the terminal has not read yet: that
// may be the restore written as the program ends.
//
// Output goes out as written, without the line discipline's processing
// (OPOST off): the writer's bytes need none, and a pseudo-terminal then
// takes a whole update in one piece instead of one piece per line feed.
termios ProgramModes(const termios& modes) {
  termios t = SingleKeyModes(modes);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR);
  t.c_lflag |= NOFLSH;
  return t;
}

// ending: the program ends, and keys typed ahead for it are dropped (as the
// kernel drops them on Ctrl-C): a further Ctrl-C or Ctrl-\ among them,
// taken in once the terminal's own modes are back, would throw away the
// restore before the terminal had read it.
void RestoreFromSignal(bool ending) {
  if (g_restore.pause_armed) {
    g_restore.pause_armed = 0;
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.pause_modes);
  }
  if (!g_restore.armed) return;
  g_restore.armed = 0;
  // A terminal that takes nothing gets what is queued for it thrown away,
  // so that its modes at least come back at once.
  const int region = g_restore.region;
  bool written = region < 0 || WriteAllFromSignal(g_restore.region_reset[region],
                                                  g_restore.region_reset_len[region]);
  written = written && WriteAllFromSignal(g_restore.leave, g_restore.leave_len);
  if (!written) tcflush(g_restore.fd, TCOFLUSH);
  if (ending) tcflush(g_restore.fd, TCIFLUSH);
  tcsetattr(g_restore.fd, TCSANOW, &g_restore.modes);
}

void WakePoll() {
  if (g_wake[1] >= 0) {
    char b = 1;
    ssize_t ignored = write(g_wake[1], &b, 1);
    (void)ignored;
  }
}

extern "C" void OnEndingSignal(int sig) {
  int saved = errno;
  // A program the shell runs would otherwise live on without it (the kernel
  // hangs up only on a session leader's end).
  int child = ForegroundChild();
  if (child > 0 && (sig == SIGTERM || sig == SIGHUP)) {
    if (kill(-child, sig) != 0) kill(child, sig);
  }
  EndUnfinishedPrintJob();
  RestoreFromSignal(true);
  // SA_RESETHAND has put back the default action; deliver it now so the
  // exit status tells the signal.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  errno = saved;
}

extern "C" void OnStop(int);

void CatchStop() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
}

// Ctrl-Z: the terminal goes back to the shell as it came, the program
// stops, and once continued it takes the terminal again (with the shell's
// modes of that moment) and repaints every cell at the next chance.
extern "C" void OnStop(int) {
  int saved = errno;
  const bool held = g_restore.armed;
  const bool pausing = g_restore.pause_armed;  // a key read on the handed-over terminal
  RestoreFromSignal(false);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  CatchStop();
  if (held) {
    tcgetattr(g_restore.fd, &g_restore.modes);
    termios ours = ProgramModes(g_restore.modes);
    tcsetattr(g_restore.fd, TCSANOW, &ours);
    WriteAllFromSignal(g_restore.enter, g_restore.enter_len);
    if (g_restore.mouse_on) WriteAllFromSignal(kMouseOn.data(), kMouseOn.size());
    g_restore.armed = 1;
    g_resized = 1;
    WakePoll();
  } else if (pausing) {
    // The key read goes on in single keys without echo.
    tcgetattr(g_restore.fd, &g_restore.pause_modes);
    termios raw = SingleKeyModes(g_restore.pause_modes);
    g_restore.pause_armed = 1;
    tcsetattr(g_restore.fd, TCSANOW, &raw);
  }
  errno = saved;
}

extern "C" void OnResize(int) {
  int saved = errno;
  g_resized = 1;
  WakePoll();
  errno = saved;
}

void DrainWake() {
  char drain[64];
  while (g_wake[0] >= 0 && read(g_wake[0], drain, sizeof drain) > 0) {
  }
}

// The pipe is made at the first wait, not when the terminal is opened,
// where making it held up the first screen; a resize signalled before it
// was there is told through it at once.
void MakeWakePipe() {
  if (g_wake[0] >= 0) return;
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake[0] = g_wake[1] = -1;
    return;
  }
  if (g_resized) WakePoll();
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

bool NoColorRequested() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}

// Copies bytes, cut to size, into a buffer of the restore state.
void CopyForSignalHandler(char* buffer, std::size_t size, std::size_t& len,
                          const std::string& bytes) {
  len = std::min(bytes.size(), size);
  std::memcpy(buffer, bytes.data(), len);
}

}  // namespace

int64_t MonotonicTime::NowMs() {
  return NowMsMonotonic();
}

struct TerminalDevice::Impl {
  int fd = -1;      // the terminal: keys are read and sizes asked here
  int out_fd = -1;  // and written here (fd itself where one serves both)
  bool suspended = false;
  int colours = 0;
  std::unique_ptr<FrameWriter> writer;  // which holds the terminal's capabilities
  termios ours{};
  KeyDecoder decoder;
  int64_t mark_ms = 0;  // when the decoder last heard of the time
  const ScreenMemory* last = nullptr;
  bool last_mono = false;  // how the last screen was shown
  bool too_small = false;
  bool repaint_due = false;   // taken back: every cell to paint at the next chance
  std::string out;            // bytes for the terminal, sent by Send
  bool mouse_allowed = true;  // the user's choice
  bool mouse = false;         // reporting is used on this terminal
  bool mouse_read = false;    // the last reader to wait takes the mouse (WaitInput)
  int mouse_holds = 0;

  bool IsOpen() const { return writer != nullptr; }
  // owned: input_fd (then output_fd as well) was opened for the device,
  // which keeps it or closes it.
  bool OpenFiles(int input_fd, int output_fd, const char* term_type, bool owned = false);
  void Close();
  // Sends what is gathered in out, in one write where the terminal takes it.
  void Send();
  // Asks the terminal's size (takes it as known, where it was just asked);
  // the writer forgets what the terminal shows.
  void AskSize(const TermCaps::AskedSize& known = {});
  // Takes up a resize signalled meanwhile; true when there was one.
  bool TakeResize();
  void Present(const ScreenMemory& screen);
  // Waits at most wait_ms (negative: without limit) for input and feeds it
  // to the decoder, telling it of the time that passed; also for watched
  // (when not -1) to turn readable, which gives true.
  bool Pump(int wait_ms, int watched = -1);
  // Draws every cell again from the screen memory (Ctrl-L).
  void Repaint();
  bool WriteNow(std::string_view bytes);
  void Suspend();
  void Resume();
  // What gives the terminal back, mouse reporting off included.
  std::string LeaveSequence() const;
  // Sends out, telling the signal handlers first of a scroll region the
  // bytes leave set, and after them of one they take away.
  void SendKeepingRegion();
  // Asks for mouse reporting on or off as it should be now: on while the
  // last reader to wait takes the mouse (the menus, lists, the picker, the
  // viewer; a program without them never has it), off from the wait of a
  // reader of keys alone (forms, prompts, the editors), and off while the
  // terminal is handed over or an answer is being typed.
  void SyncMouse();
  // Waits as WaitKey and WaitInput do until ready() holds, or until watched
  // (when not -1) turns readable, which sets readable.
  bool WaitFor(int timeout_ms, bool (KeyDecoder::*ready)() const, int watched = -1,
               bool* readable = nullptr);
};

std::string TerminalDevice::Impl::LeaveSequence() const {
  return (mouse ? std::string(kMouseOff) : std::string()) + writer->LeaveSequence();
}

void TerminalDevice::Impl::SyncMouse() {
  const bool want = mouse && mouse_read && !suspended && mouse_holds == 0;
  if (want == static_cast<bool>(g_restore.mouse_on)) return;
  out += want ? kMouseOn : kMouseOff;
  g_restore.mouse_on = want;
}

// About what a whole 80x25 screen in colour takes, mouse reporting and all.
constexpr std::size_t kScreenBytes = 8192;

bool TerminalDevice::Impl::OpenFiles(int input_fd, int output_fd, const char* term_type,
                                     bool owned) {
  // The modes asked tell a terminal too (which is all isatty asks); the
  // descriptors made below share them, being copies of the same.
  termios modes{};
  if (tcgetattr(input_fd, &modes) != 0 || (output_fd != input_fd && !isatty(output_fd))) {
    if (owned) close(input_fd);
    return false;
  }
  // The terminal is held by descriptors of the device's own, close-on-exec
  // and above standard error: children must not inherit it through us. One
  // opened for us so is kept as it is; one descriptor serves both ways
  // where one was given.
  const bool keep = owned && output_fd > STDERR_FILENO;
  int o = keep ? output_fd : fcntl(output_fd, F_DUPFD_CLOEXEC, 3);
  int i = input_fd == output_fd ? o : fcntl(input_fd, F_DUPFD_CLOEXEC, 3);
  if (owned && !keep) close(input_fd);
  // Resizes are told from before the size is first asked (which Load does),
  // so that one made meanwhile is not missed.
  struct sigaction sa {};
  sa.sa_handler = OnResize;
  sigemptyset(&sa.sa_mask);
  struct sigaction resize_before {};
  sigaction(SIGWINCH, &sa, &resize_before);
  auto fail = [&] {
    if (o >= 0) close(o);
    if (i >= 0 && i != o) close(i);
    sigaction(SIGWINCH, &resize_before, nullptr);
    return false;
  };
  if (o < 0 || i < 0) return fail();
  TermCaps::AskedSize size;
  std::optional<TermCaps> loaded = TermCaps::Load(term_type, o, &size);
  // A terminal that cannot place the cursor (a dumb or printing one) would
  // get every screen drawn blindly: that is no terminal for a full screen.
  if (!loaded || loaded->cup.empty()) {
    // The library's description, where it read the entry.
    if (loaded && cur_term) del_curterm(cur_term);
    return fail();
  }
  fd = i;
  out_fd = o;
  colours = FrameWriter::ColoursOf(*loaded, NoColorRequested());
  writer = std::make_unique<FrameWriter>(std::move(*loaded), colours);
  mouse = mouse_allowed && !writer->Caps().kmous.empty();
  mouse_read = false;
  mouse_holds = 0;

  g_restore.modes = modes;
  g_restore.fd = o;
  g_restore.mouse_on = 0;
  CopyForSignalHandler(g_restore.leave, sizeof g_restore.leave, g_restore.leave_len,
                       LeaveSequence());
  CopyForSignalHandler(g_restore.enter, sizeof g_restore.enter, g_restore.enter_len,
                       writer->EnterSequence());

  // While the program is stopped the shell has the terminal, and a resize
  // then signals the shell only: continuing counts as a resize.
  sigaction(SIGCONT, &sa, nullptr);
  // Ctrl-Z, unless whoever started us wants it ignored.
  struct sigaction old {};
  if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) CatchStop();

  ours = ProgramModes(modes);
  tcsetattr(fd, TCSANOW, &ours);
  out = writer->EnterSequence();
  // Room for a whole screen painted afresh, which the first paint is: the
  // buffer then does not grow by doubling, copying as it goes.
  out.reserve(kScreenBytes);
  SyncMouse();
  // The size asked of the output is the input's where they are one.
  AskSize(input_fd == output_fd ? size : TermCaps::AskedSize{});
  g_restore.armed = 1;
  mark_ms = NowMsMonotonic();
  return true;
}

void TerminalDevice::Impl::Close() {
  if (!IsOpen()) return;
  g_restore.armed = 0;
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  sigaction(SIGCONT, &sa, nullptr);
  struct sigaction old {};
  if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler == OnStop) {
    sigaction(SIGTSTP, &sa, nullptr);
  }
  if (!suspended) {
    out += LeaveSequence();
    Send();
    tcsetattr(fd, TCSANOW, &g_restore.modes);
  }
  g_restore.region = -1;
  g_restore.mouse_on = 0;
  out.clear();
  close(fd);
  if (out_fd != fd) close(out_fd);
  fd = out_fd = -1;
  suspended = false;
  last = nullptr;
  writer.reset();
  if (cur_term) del_curterm(cur_term);
}

bool TerminalDevice::Impl::WriteNow(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(out_fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void TerminalDevice::Impl::Send() {
  if (out.empty() || out_fd < 0) return;
  WriteNow(out);
  out.clear();
}

void TerminalDevice::Impl::AskSize(const TermCaps::AskedSize& known) {
  winsize ws{};
  int rows = 0, cols = 0;
  if (known.asked && known.rows > 0 && known.cols > 0) {
    rows = known.rows;
    cols = known.cols;
  } else if (!known.asked && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else {
    rows = writer->Caps().entry_rows;
    cols = writer->Caps().entry_cols;
  }
  writer->SetSize(rows > 0 ? rows : 24, cols > 0 ? cols : 80);
  too_small = false;
}

bool TerminalDevice::Impl::TakeResize() {
  if (!g_resized || !IsOpen() || suspended) return false;
  g_resized = 0;
  DrainWake();
  AskSize();
  return true;
}

void TerminalDevice::Impl::Present(const ScreenMemory& s) {
  if (!IsOpen() || suspended) return;
  last = &s;
  TakeResize();
  last_mono = colours == 0 || s.VideoMode() == 7;
  if (!writer->Fits(s)) {
    if (!too_small) {
      writer->DrawMessage("Please enlarge the terminal to " + std::to_string(s.Cols()) + "x" +
                              std::to_string(FrameWriter::RowsNeeded(s)) + " (it is " +
                              std::to_string(writer->Cols()) + "x" +
                              std::to_string(writer->Rows()) + ").\n" + std::string(kTooSmallHelp),
                          out);
      too_small = true;
    }
    SendKeepingRegion();
    return;
  }
  too_small = false;
  repaint_due = false;
  writer->Draw(s, last_mono, out);
  SyncMouse();
  StartStepDone("a frame painted");
  SendKeepingRegion();
}

void TerminalDevice::Impl::SendKeepingRegion() {
  if (writer->RegionSet()) {
    const int slot = g_restore.region == 0 ? 1 : 0;
    CopyForSignalHandler(g_restore.region_reset[slot], sizeof g_restore.region_reset[slot],
                         g_restore.region_reset_len[slot], writer->RegionReset());
    g_restore.region = slot;
  }
  Send();
  if (!writer->RegionSet()) g_restore.region = -1;
}

void TerminalDevice::Impl::Suspend() {
  if (!IsOpen() || suspended) return;
  out += LeaveSequence();
  g_restore.mouse_on = 0;
  Send();
  g_restore.region = -1;
  tcsetattr(fd, TCSANOW, &g_restore.modes);
  // Disarmed only once the sysop's modes are back: an ending signal while
  // the leave sequence is written still restores them.
  g_restore.armed = 0;
  suspended = true;
}

void TerminalDevice::Impl::Resume() {
  if (!IsOpen() || !suspended) return;
  suspended = false;
  // Armed first: an ending signal that comes while our modes are being set
  // must find them to undo.
  g_restore.armed = 1;
  tcsetattr(fd, TCSANOW, &ours);
  // The child may have left anything on the terminal, and it may have been
  // resized meanwhile: its size is asked again, and the next update paints
  // every cell from the screen memory of then, with the alternate screen
  // in the same write. Nothing is drawn now: the screen memory may still
  // show what was there for the child (its cleared window).
  g_resized = 0;
  DrainWake();
  out += kModeReset;
  out += writer->EnterSequence();
  SyncMouse();
  AskSize();
  repaint_due = true;
}

void TerminalDevice::Impl::Repaint() {
  if (!IsOpen() || suspended || !last) return;
  writer->Invalidate();
  too_small = false;
  Present(*last);
}

bool TerminalDevice::Impl::Pump(int wait_ms, int watched) {
  // Taken back and nothing presented since (the screen memory did not
  // change): the screen as it is now.
  if (repaint_due && last) Present(*last);
  if (!suspended) SyncMouse();
  Send();
  int left = decoder.MsUntilTimeout();
  if (left >= 0 && (wait_ms < 0 || left < wait_ms)) wait_ms = left;
  MakeWakePipe();
  // A descriptor of -1 is passed over.
  pollfd fds[3] = {{fd, POLLIN, 0}, {g_wake[0], POLLIN, 0}, {watched, POLLIN, 0}};
  int n = poll(fds, 3, wait_ms);
  const bool watched_ready = n > 0 && watched >= 0 && (fds[2].revents & POLLIN);
  // The news of a resize is kept in g_resized; the pipe only ends the wait,
  // and left full it would end every later one at once (while the terminal
  // is handed over, nobody takes up the resize).
  if (n > 0 && (fds[1].revents & POLLIN)) DrainWake();
  int64_t now = NowMsMonotonic();
  bool got = false;
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    unsigned char buf[256];
    ssize_t r = read(fd, buf, sizeof buf);
    if (r > 0 && too_small) {
      // Typed under the enlarge message (a resize since is taken up only
      // after them): no key acts on a screen that cannot be seen.
    } else if (r > 0) {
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
  if (TakeResize() && last) Present(*last);
  return watched_ready;
}

TerminalDevice::TerminalDevice() : impl_(std::make_unique<Impl>()) {}

TerminalDevice::~TerminalDevice() {
  Shutdown();
}

bool TerminalDevice::Open() {
  if (impl_->IsOpen()) return true;
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  bool ok = tty >= 0 && impl_->OpenFiles(tty, tty, nullptr, true);
  if (!ok) ok = impl_->OpenFiles(STDIN_FILENO, STDOUT_FILENO, nullptr);
  return ok;
}

bool TerminalDevice::OpenOn(int tty_fd, const char* term_type) {
  if (impl_->IsOpen()) return true;
  return impl_->OpenFiles(tty_fd, tty_fd, term_type);
}

bool TerminalDevice::IsOpen() const {
  return impl_->IsOpen();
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

bool TerminalDevice::Impl::WaitFor(int timeout_ms, bool (KeyDecoder::*ready)() const, int watched,
                                   bool* readable) {
  if ((decoder.*ready)()) return true;
  if (!IsOpen()) return false;
  int64_t deadline = NowMsMonotonic() + std::max(0, timeout_ms);
  for (;;) {
    int wait = -1;
    if (timeout_ms >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - NowMsMonotonic()));
    const bool watched_ready = Pump(wait, watched);
    if ((decoder.*ready)()) return true;
    if (watched_ready) {
      *readable = true;
      return false;
    }
    if (timeout_ms >= 0 && NowMsMonotonic() >= deadline) return false;
  }
}

bool TerminalDevice::WaitKey(int timeout_ms) {
  // A reader of keys alone has to wait: the mouse goes to the terminal's
  // own selecting and wheel. A mere look for a key (no wait) changes
  // nothing.
  if (timeout_ms != 0 && !impl_->decoder.HasKey()) impl_->mouse_read = false;
  return impl_->WaitFor(timeout_ms, &KeyDecoder::HasKey);
}

bool TerminalDevice::WaitKeyOrReadable(int timeout_ms, int fd, bool& readable, bool mouse_too) {
  readable = false;
  if (mouse_too) impl_->mouse_read = true;
  return impl_->WaitFor(timeout_ms, mouse_too ? &KeyDecoder::HasInput : &KeyDecoder::HasKey, fd,
                        &readable);
}

Key TerminalDevice::TakeKey() {
  return impl_->decoder.TakeKey().value_or(Key());
}

bool TerminalDevice::WaitInput(int timeout_ms) {
  impl_->mouse_read = true;
  return impl_->WaitFor(timeout_ms, &KeyDecoder::HasInput);
}

void TerminalDevice::WaitsForInput() {
  // Mouse reporting turned on goes out in the same write as the screen.
  impl_->mouse_read = true;
}

bool TerminalDevice::TakeMouse(MouseEvent& event) {
  if (!impl_->decoder.TakeMouse(event)) return false;
  // The row of the screen under the terminal's row, on a terminal that
  // shows a band of the screen.
  if (impl_->IsOpen()) event.row += impl_->writer->FirstRow();
  return true;
}

void TerminalDevice::HoldMouse(bool hold) {
  int& holds = impl_->mouse_holds;
  holds = std::max(0, holds + (hold ? 1 : -1));
}

void TerminalDevice::AllowMouse(bool allowed) {
  impl_->mouse_allowed = allowed;
}

bool TerminalDevice::Mouse() const {
  return impl_->mouse;
}

void TerminalDevice::Idle(int ms) {
  Impl& d = *impl_;
  if (!d.IsOpen()) return;
  int64_t deadline = NowMsMonotonic() + std::max(0, ms);
  for (;;) {
    int64_t left = deadline - NowMsMonotonic();
    if (left <= 0) return;
    d.Pump(static_cast<int>(left));
  }
}

void TerminalDevice::Bell() {
  Impl& d = *impl_;
  if (!d.IsOpen() || d.suspended) return;
  d.out += d.writer->Caps().bel;
  d.Send();
}

void TerminalDevice::Shutdown() {
  impl_->Close();
}

int TerminalDevice::AvailableRows() {
  if (!impl_->IsOpen()) return ScreenMemory::kLayoutRows;
  return std::max(impl_->writer->Rows(), ScreenMemory::kLayoutRows);
}

class TerminalDevice::HandOver : public HandedOver {
 public:
  // owner: this one takes the terminal back (not so one asked for while the
  // terminal is already handed over).
  HandOver(TerminalDevice& device, bool owner)
      : HandedOver(device), d_(*device.impl_), owner_(owner) {}
  ~HandOver() override {
    if (owner_) d_.Resume();
  }
  bool Write(std::string_view utf8) override { return d_.suspended && d_.WriteNow(utf8); }
  bool Write(std::string_view utf8, uint8_t attr) override {
    return d_.suspended && d_.WriteNow(d_.writer->Coloured(utf8, attr, d_.last_mono));
  }
  void Clear() override {
    if (d_.suspended) d_.WriteNow(d_.writer->Caps().clear);
  }
  Key ReadKey() override;

 private:
  Impl& d_;
  bool owner_;
};

Key TerminalDevice::HandOver::ReadKey() {
  if (!d_.suspended) return HandedOver::ReadKey();
  termios saved{};
  bool have = tcgetattr(d_.fd, &saved) == 0;
  if (have) {
    termios raw = SingleKeyModes(saved);
    // A signal that ends the program during the read puts the modes back.
    g_restore.pause_modes = saved;
    g_restore.pause_armed = 1;
    tcsetattr(d_.fd, TCSANOW, &raw);
  }
  while (!d_.decoder.HasKey()) d_.Pump(-1);
  if (have) {
    tcsetattr(d_.fd, TCSANOW, &saved);
    g_restore.pause_armed = 0;
  }
  return d_.decoder.TakeKey().value_or(Key());
}

std::unique_ptr<HandedOver> TerminalDevice::Suspend() {
  Impl& d = *impl_;
  if (!d.IsOpen()) return std::make_unique<HandedOver>(*this);
  const bool owner = !d.suspended;
  d.Suspend();
  return std::make_unique<HandOver>(*this, owner);
}

namespace {

// Every signal whose default action ends the process, except SIGKILL and
// SIGSTOP, which cannot be caught, and SIGXFSZ, which is ignored.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
                                  SIGTRAP, SIGIO,   SIGPWR,  SIGSTKFLT, SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL,  SIGABRT};

// Restores the terminal and re-raises on every signal whose default action
// ends the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM,
// SIGPIPE, the crash signals, ...); ignores SIGXFSZ, so that a write past a
// file-size limit fails as one on a full disk. Part of installing the
// terminal as the program's host, in RunOnTerminal alone.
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

}  // namespace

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
  bool loaded = setupterm(term, null_fd, &status) == 0;
  std::string reason;
  if (!loaded) {
    reason = status == 1 ? named + " is a printing terminal" : named + " is unknown to terminfo";
  } else {
    reason = TerminfoString("cup").empty() ? named + " has no cursor addressing"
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
  device.AllowMouse(settings::MouseAllowed());
  const bool opened = device.Open();
  StartStepDone("the terminal opened");
  if (!opened) {
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    bool on_terminal = tty >= 0 || (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO));
    if (tty >= 0) close(tty);
    std::fprintf(stderr, "%s: needs a terminal that can show a full screen: %s\n", name,
                 UnusableTerminalReason(std::getenv("TERM"), on_terminal).c_str());
    return 1;
  }
  HostParts parts;
  parts.device = &device;
  parts.time = &time;
  host::Install(parts);
  Screen().SetVideoMode(device.Monochrome() ? 7 : 3);
  InstallTerminalSignalHandlers();
  StartStepDone("the host installed, the signals");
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

// The terminfo library keeps some of its tables until the process ends; that
// is no leak of ours, and the leak checker of a sanitizer build must not fail
// a run for it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libtinfo\n";
}
