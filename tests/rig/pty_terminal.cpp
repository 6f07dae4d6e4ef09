/*
 * Runs a program on a pseudo-terminal and feeds its output to the libvterm emulator, so that a
 * test can send keys and mouse actions and read back cells, colours, cursor and modes. The
 * constructor sets up the emulator, prepares arguments and environment, and forks; the parent
 * keeps the master side. Output is read in Pump alone, which the waiting methods call, so the
 * screen stands as it was at the last wait. Callbacks of the emulator record modes and cursor in
 * Impl, and its answers go to the program or into a capture string. Public rows and columns count
 * from 1, the emulator's from 0.
 */
#include "tests/rig/pty_terminal.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/cp437.h"

extern char** environ;

namespace bwq::rig {

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  // A steady clock, so that deadlines hold even when the system time is changed during a run.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// DOS colour of a terminal colour index, as the back end chooses them.
int DosColour(int index) {
  // ANSI and DOS number colours with the bits for red and blue exchanged: ANSI 1, red, is DOS 4,
  // and ANSI 3 is DOS 6, brown. Bright colours add 8 in both, so 9 becomes 12.
  static constexpr int kFromAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  if (index >= 0 && index < 16) return kFromAnsi[index];
  if (index == 130) return 6;  // brown on a 256-colour terminal
  return -1;
}

// Takes capability cap away from this process for good: from the bounding
// set (so that an exec as root cannot give it back), the ambient set, and the
// effective, permitted and inheritable sets. False when the program it execs
// could still have it.
bool DropCapability(unsigned cap) {
  // The results of these two calls are not looked at, since an ordinary user may not change the
  // bounding set; the last line of the function judges the outcome.
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_LOWER, cap, 0, 0);
  prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  __user_cap_header_struct header{};
  // Version 3 of the interface passes two 32-bit words for each set, hence the array of two.
  // CAP_SYS_TIME, number 25, is bit 25 of the first word.
  header.version = _LINUX_CAPABILITY_VERSION_3;
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned word = cap / 32;
  const uint32_t bit = 1u << (cap % 32);
  data[word].effective &= ~bit;
  data[word].permitted &= ~bit;
  data[word].inheritable &= ~bit;
  if (syscall(SYS_capset, &header, data) != 0) return false;
  // An exec by root fills its permitted set from the bounding set, so for root the capability must
  // really be gone from there. For other users a bounding set that could not be changed is
  // accepted.
  return prctl(PR_CAPBSET_READ, cap, 0, 0, 0) != 1 || geteuid() != 0;
}

// Bytes at the end of text that begin a UTF-8 sequence without its end.
std::size_t IncompleteUtf8Tail(std::string_view text) {
  const std::size_t size = text.size();
  // A sequence has at most four bytes, so an unfinished one has at most three. For text ending in
  // E2 94, the first step skips 94 and the second finds E2, which announces 3 bytes; 3 is more
  // than 2, so 2 is returned. With the third byte there, 3 is not more than 3 and the result is 0.
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto b = static_cast<unsigned char>(text[size - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = (b & 0xE0) == 0xC0   ? 2
                               : (b & 0xF0) == 0xE0 ? 3
                               : (b & 0xF8) == 0xF0 ? 4
                                                    : 1;
    return length > back ? back : 0;
  }
  // Reached for empty text, or when the bytes looked at are all continuation bytes; nothing is
  // held back then, and the emulator deals with them.
  return 0;
}

void ChildFail(const char* what) {
  // The message is fetched before the first write, which may change errno. Descriptor 2 is the
  // pseudo-terminal, so the text shows up on the screen the test reads.
  const char* err = std::strerror(errno);
  ssize_t ignored = write(2, what, std::strlen(what));
  ignored = write(2, ": ", 2);
  ignored = write(2, err, std::strlen(err));
  ignored = write(2, "\r\n", 2);
  (void)ignored;
  // Leaves without running exit handlers or flushing stdio buffers, which are copies of the
  // parent's and would otherwise be written twice.
  _exit(127);
}

}  // namespace

// Answers the question without changing anything. Dropping from the bounding set takes
// CAP_SETPCAP, but that matters only to root with the capability still in the set, the one case in
// which DropCapability insists on it.
bool CanWithholdCapability(int cap) {
  if (geteuid() != 0 || prctl(PR_CAPBSET_READ, cap, 0, 0, 0) != 1) return true;
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_SETPCAP / 32].effective & (1u << (CAP_SETPCAP % 32))) != 0;
}

ProgramOptions JobControlShell() {
  ProgramOptions o;
  // The start files are skipped and the prompt is fixed, so that a user's own bash setup cannot
  // change what appears on the screen; no history is kept.
  o.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
  o.env = {{"PS1", "job$ "}, {"HISTFILE", "/dev/null"}};
  return o;
}

std::string DefaultTerm() {
  const char* term = std::getenv("BWQ_RIG_TERM");
  // A variable that is set but empty counts as not set.
  return term && *term ? term : "xterm-256color";
}

// Sequences as xterm sends them: F1 to F4 have a form of their own, and from F5 on a number stands
// before the tilde, with 16 left out. The arrows have one fixed form, whatever cursor key mode the
// program has chosen.
std::string KeyBytes(Key key) {
  switch (key) {
    case Key::kEnter:
      return "\r";
    case Key::kEsc:
      return "\x1b";
    case Key::kTab:
      return "\t";
    case Key::kBackspace:
      return "\x7f";
    case Key::kUp:
      return "\x1b[A";
    case Key::kDown:
      return "\x1b[B";
    case Key::kRight:
      return "\x1b[C";
    case Key::kLeft:
      return "\x1b[D";
    case Key::kHome:
      return "\x1b[H";
    case Key::kEnd:
      return "\x1b[F";
    case Key::kPgUp:
      return "\x1b[5~";
    case Key::kPgDn:
      return "\x1b[6~";
    case Key::kIns:
      return "\x1b[2~";
    case Key::kDel:
      return "\x1b[3~";
    case Key::kF1:
      return "\x1bOP";
    case Key::kF2:
      return "\x1bOQ";
    case Key::kF3:
      return "\x1bOR";
    case Key::kF4:
      return "\x1bOS";
    case Key::kF5:
      return "\x1b[15~";
    case Key::kF6:
      return "\x1b[17~";
    case Key::kF7:
      return "\x1b[18~";
    case Key::kF8:
      return "\x1b[19~";
    case Key::kF9:
      return "\x1b[20~";
    case Key::kF10:
      return "\x1b[21~";
  }
  // A value outside the enumeration gives no bytes, so SendKey sends nothing for it.
  return {};
}

std::string ExitStatus::Describe() const {
  // Asked first, because neither the code nor the signal says anything before the program has
  // ended.
  if (!ended) return "still running";
  if (exited) return "exit code " + std::to_string(code);
  return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

// The emulator's callbacks receive the address of this object, so it must not move while the
// emulator lives; the terminal holds it through a unique_ptr.
struct PtyTerminal::Impl {
  // Stays -1 when no program was started. Each kill is guarded against that, since kill with -1
  // would signal every process it may reach.
  pid_t pid = -1;
  int master = -1;
  std::string error;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool alt_screen = false;
  bool alt_screen_seen = false;  // on at any time so far
  int alt_screen_exits = 0;
  bool cursor_visible = true;
  int mouse = VTERM_PROP_MOUSE_NONE;
  // Set while the emulator's answers are captured instead of sent.
  std::string* captured = nullptr;
  VTermPos cursor{0, 0};
  int rows = 25;
  int cols = 80;
  // Counts raw bytes as they are read, including those held back in partial_utf8.
  std::size_t received = 0;
  // Set once the exit status has been collected. From then on the system may give the process
  // number to another process.
  bool reaped = false;
  int wait_status = 0;

  // The start of a UTF-8 sequence that the last read cut off.
  char partial_utf8[3] = {};
  std::size_t partial_len = 0;

  // Reads what is there within wait_ms; false when nothing came.
  bool Pump(int wait_ms);
  bool Reap();

  static int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) {
      // Compares with the old state, so it has to come before the assignment; switching off what
      // is off already is not counted.
      if (self->alt_screen && !val->boolean) ++self->alt_screen_exits;
      self->alt_screen = val->boolean;
      if (val->boolean) self->alt_screen_seen = true;
    }
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean;
    if (prop == VTERM_PROP_MOUSE) self->mouse = val->number;
    return 1;
  }
  static int OnMoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* self = static_cast<Impl*>(user);
    self->cursor = pos;
    (void)visible;
    return 1;
  }
  static void OnOutput(const char* s, size_t len, void* user) {
    // Answers of the emulator (to a query) go back to the program.
    auto* self = static_cast<Impl*>(user);
    // The capture string belongs to the caller, who sets the pointer only for the length of one
    // emulator call.
    if (self->captured) {
      self->captured->append(s, len);
      return;
    }
    while (len > 0 && self->master >= 0) {
      ssize_t n = write(self->master, s, len);
      if (n <= 0) return;
      s += n;
      len -= static_cast<size_t>(n);
    }
  }
};

bool PtyTerminal::Impl::Pump(int wait_ms) {
  if (master < 0) return false;
  pollfd p{master, POLLIN, 0};
  // A negative timeout would make poll wait without end, so it is raised to 0.
  if (poll(&p, 1, std::max(0, wait_ms)) <= 0) return false;
  // libvterm (0.1) turns a UTF-8 sequence split between two writes into
  // U+FFFD and a shifted row; a read may end anywhere, so an incomplete
  // sequence at its end waits for the rest, in front of the next read.
  char buf[4096 + 3];
  // The held-back bytes go in front and the read fills in behind them, which is why the buffer has
  // 3 bytes to spare. If the last read ended in two bytes of a three-byte glyph, this one starts
  // at offset 2.
  std::memcpy(buf, partial_utf8, partial_len);
  ssize_t n = read(master, buf + partial_len, 4096);
  // On Linux reading the master fails once the other side is closed everywhere. That looks the
  // same to the caller as a quiet program, so WaitUntil asks Reap to tell them apart.
  if (n <= 0) return false;
  received += static_cast<std::size_t>(n);
  const std::size_t size = partial_len + static_cast<std::size_t>(n);
  partial_len = IncompleteUtf8Tail(std::string_view(buf, size));
  const std::size_t whole = size - partial_len;
  std::memcpy(partial_utf8, buf + whole, partial_len);
  if (whole > 0) vterm_input_write(vt, buf, whole);
  vterm_screen_flush_damage(screen);
  return true;
}

// Never blocks. The status can be fetched only once, so it is kept and later calls answer from the
// flag.
bool PtyTerminal::Impl::Reap() {
  if (reaped) return true;
  if (pid < 0) return false;
  pid_t r = waitpid(pid, &wait_status, WNOHANG);
  if (r == pid) reaped = true;
  return reaped;
}

PtyTerminal::PtyTerminal(const ProgramOptions& o) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.rows = o.rows;
  d.cols = o.cols;
  d.vt = vterm_new(o.rows, o.cols);
  vterm_set_utf8(d.vt, 1);
  d.screen = vterm_obtain_screen(d.vt);
  // Static, because the emulator keeps the pointer and does not copy the table.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &Impl::OnTermProp;
    c.movecursor = &Impl::OnMoveCursor;
    return c;
  }();
  vterm_screen_set_callbacks(d.screen, &callbacks, &d);
  // Without its second buffer the screen layer does not pass on a switch to the alternate screen,
  // and alt_screen would stay false.
  vterm_screen_enable_altscreen(d.screen, 1);
  vterm_screen_reset(d.screen, 1);
  vterm_output_set_callback(d.vt, &Impl::OnOutput, &d);

  // The emulator exists already at this point, so the screen methods work on a blank screen even
  // when no program runs.
  if (o.argv.empty()) {
    d.error = "no program given";
    return;
  }
  // Everything the child needs is made before the fork.
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    std::string_view v = *e;
    auto name = v.substr(0, v.find('='));
    // These would let the tester's own terminal decide size, colours or terminal type; they come
    // back only through the options. Names given in the options are left out of the copy too, so
    // that none stands twice.
    if (name == "LINES" || name == "COLUMNS" || name == "NO_COLOR" || name == "TERM" ||
        name == "TMUX" || name == "COLORTERM")
      continue;
    bool replaced = false;
    for (const auto& [k, val] : o.env) replaced = replaced || k == name;
    if (!replaced) env_strings.emplace_back(v);
  }
  if (!o.term.empty()) env_strings.push_back("TERM=" + o.term);
  if (o.no_color) env_strings.push_back("NO_COLOR=1");
  for (const auto& [k, val] : o.env) env_strings.push_back(k + "=" + val);
  // The pointers lead into env_strings, so that vector must be complete by now: a later addition
  // could move the strings.
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = o.argv;
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(o.rows);
  ws.ws_col = static_cast<unsigned short>(o.cols);
  int master = -1;
  // The child gets the new terminal as its standard streams and controlling terminal, with the
  // size already set when the program first asks.
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    d.error = std::string("forkpty: ") + std::strerror(errno);
    return;
  }
  if (pid == 0) {
    // A blocked or ignored signal stays so across an exec, so both are undone here; otherwise the
    // program could miss signals the test sends. The calls for SIGKILL and SIGSTOP fail, which
    // does no harm.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    // Done before rights are dropped, so the directory is entered with the parent's rights. A
    // relative program path is then resolved from there.
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) ChildFail("chdir");
    // A child that could keep the right to set the clock is not started.
    if (o.drop_sys_time && !DropCapability(CAP_SYS_TIME)) ChildFail("dropping CAP_SYS_TIME");
    // Without these three, a program run as root is held to file modes and ownership like an
    // ordinary user.
    if (o.drop_file_rights &&
        (!DropCapability(CAP_DAC_OVERRIDE) || !DropCapability(CAP_DAC_READ_SEARCH) ||
         !DropCapability(CAP_FOWNER))) {
      ChildFail("dropping the file capabilities");
    }
    if (o.file_size_limit >= 0) {
      rlimit limit{};
      if (getrlimit(RLIMIT_FSIZE, &limit) != 0) ChildFail("getrlimit");
      limit.rlim_cur = static_cast<rlim_t>(o.file_size_limit);
      // setrlimit refuses a soft limit above the hard one. Asking for 5000 under a hard limit of
      // 1000 therefore gives 1000.
      if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
      }
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ChildFail("setrlimit");
    }
    // Takes a path and does not search PATH. It returns only on failure, so the next line is
    // always an error.
    execve(argv[0], argv.data(), envp.data());
    ChildFail(argv[0]);
  }
  // Programs started later must not inherit the master; a copy left open there would keep this
  // terminal from hanging up.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  d.pid = pid;
  d.master = master;
}

PtyTerminal::~PtyTerminal() {
  Impl& d = *impl_;
  // Reap is asked first, so that a process already collected is not signalled under a number that
  // may have been given away. After SIGKILL the blocking wait soon ends and leaves no zombie.
  if (d.pid > 0 && !d.Reap()) {
    kill(d.pid, SIGKILL);
    waitpid(d.pid, &d.wait_status, 0);
  }
  if (d.master >= 0) close(d.master);
  if (d.vt) vterm_free(d.vt);
}

bool PtyTerminal::Started() const {
  return impl_->pid > 0;
}
const std::string& PtyTerminal::Error() const {
  return impl_->error;
}
pid_t PtyTerminal::Pid() const {
  return impl_->pid;
}

void PtyTerminal::Send(std::string_view bytes) {
  Impl& d = *impl_;
  // A write may take only part of the bytes, so the rest is offered again. An interrupted call is
  // repeated; any other failure drops what is left without a report.
  while (!bytes.empty() && d.master >= 0) {
    ssize_t n = write(d.master, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyTerminal::SendKey(Key key) {
  Send(KeyBytes(key));
}

namespace {

// The bytes a process has read so far (its rchar), or -1.
long long BytesReadBy(pid_t pid) {
  // The file holds pairs of a name and a number. The count covers reads from every file, not just
  // from the terminal.
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return -1;
}

}  // namespace

bool PtyTerminal::SendAndWaitRead(std::string_view bytes, int timeout_ms) {
  // Taken before sending, since the program might read the bytes at once. With 1000 read before
  // and 3 bytes sent, the wait ends at 1003. When the count cannot be had, the bytes are still
  // sent but the result is false.
  const long long before = BytesReadBy(impl_->pid);
  Send(bytes);
  if (before < 0) return false;
  const auto wanted = before + static_cast<long long>(bytes.size());
  return WaitUntil([&] { return BytesReadBy(impl_->pid) >= wanted; }, timeout_ms);
}

namespace {

// The emulator's report of a mouse action, captured and then sent.
std::string MouseReport(VTerm* vt, std::string*& captured, int row, int col,
                        const std::function<void()>& act) {
  std::string out;
  // Points at a local string, so it must be cleared before the return. The report of the movement
  // is caught as well when the program has asked for movements.
  captured = &out;
  vterm_mouse_move(vt, row - 1, col - 1, VTERM_MOD_NONE);
  act();
  captured = nullptr;
  return out;
}

}  // namespace

std::string PtyTerminal::Click(int row, int col) {
  // libvterm reports the mouse also when no reporting was asked for; a
  // terminal does not.
  if (!MouseReporting()) return {};
  VTerm* vt = impl_->vt;
  std::string bytes = MouseReport(vt, impl_->captured, row, col, [vt] {
    vterm_mouse_button(vt, 1, true, VTERM_MOD_NONE);
    vterm_mouse_button(vt, 1, false, VTERM_MOD_NONE);
  });
  Send(bytes);
  return bytes;
}

std::string PtyTerminal::Wheel(int row, int col, bool up) {
  if (!MouseReporting()) return {};
  VTerm* vt = impl_->vt;
  // Wheel steps are buttons 4 and 5, and are pressed without a release.
  std::string bytes = MouseReport(vt, impl_->captured, row, col, [vt, up] {
    vterm_mouse_button(vt, up ? 4 : 5, true, VTERM_MOD_NONE);
  });
  Send(bytes);
  return bytes;
}

void PtyTerminal::Signal(int sig) {
  // A process that has been collected is left alone, because its number may belong to another by
  // now.
  if (impl_->pid > 0 && !impl_->reaped) kill(impl_->pid, sig);
}

void PtyTerminal::Resize(int rows, int cols) {
  Impl& d = *impl_;
  d.rows = rows;
  d.cols = cols;
  vterm_set_size(d.vt, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // When the size differs, the kernel also sends SIGWINCH to the foreground process group, which
  // is how the program learns of it.
  ioctl(d.master, TIOCSWINSZ, &ws);
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    // Asked before any reading, so a condition that holds already succeeds even with a timeout of
    // 0. The reads below wait at most 100 ms each, so that conditions which do not depend on
    // output are asked again too.
    if (done()) return true;
    int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    // A program that has ended writes nothing more; stop early once its
    // output is read.
    if (!impl_->Pump(static_cast<int>(std::min<int64_t>(left, 100))) && impl_->Reap()) {
      while (impl_->Pump(0)) {
      }
      return done();
    }
  }
}

bool PtyTerminal::WaitForText(std::string_view utf8, int timeout_ms) {
  return WaitUntil([&] { return HasText(utf8); }, timeout_ms);
}

bool PtyTerminal::WaitForTextAt(int row, int col, std::string_view utf8, int timeout_ms) {
  return WaitUntil(
      [&] {
        // Gathers cells until there are as many bytes as wanted or the row ends, then compares the
        // beginning. The last glyph may bring more bytes than needed.
        std::string text;
        int c = col;
        while (text.size() < utf8.size() && c <= impl_->cols) text += At(row, c++).utf8;
        return text.compare(0, utf8.size(), utf8) == 0;
      },
      timeout_ms);
}

ExitStatus PtyTerminal::WaitExit(int timeout_ms) {
  Impl& d = *impl_;
  ExitStatus s;
  int64_t deadline = NowMs() + timeout_ms;
  while (!d.Reap()) {
    int64_t left = deadline - NowMs();
    if (left <= 0) return s;
    // Output is read during the wait too: a program stuck writing to a full terminal buffer would
    // never end.
    d.Pump(static_cast<int>(std::min<int64_t>(left, 20)));
  }
  // Everything it wrote before it ended is still to be read.
  while (d.Pump(0)) {
  }
  s.ended = true;
  if (WIFEXITED(d.wait_status)) {
    s.exited = true;
    s.code = WEXITSTATUS(d.wait_status);
  } else if (WIFSIGNALED(d.wait_status)) {
    s.signal = WTERMSIG(d.wait_status);
  }
  return s;
}

Cell PtyTerminal::At(int row, int col) const {
  const Impl& d = *impl_;
  Cell out;
  VTermScreenCell c{};
  VTermPos pos{row - 1, col - 1};
  // A position outside the screen gives a blank, so that callers may read past the edge.
  if (!vterm_screen_get_cell(d.screen, pos, &c)) {
    out.utf8.assign(1, ' ');  // not = " ": GCC 12 warns falsely of overlap at -O3
    out.cp437 = ' ';
    return out;
  }
  // A cell never written to holds 0 and counts as a blank. Of a glyph with combining marks, just
  // the first code point is kept.
  char32_t cp = c.chars[0] ? c.chars[0] : U' ';
  AppendUtf8(out.utf8, cp);
  auto b = UnicodeToCp437(cp);
  out.cp437 = b ? *b : -1;
  out.bold = c.attrs.bold;
  out.blink = c.attrs.blink;
  out.reverse = c.attrs.reverse;
  out.underline = c.attrs.underline != 0;
  if (VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) {
    out.fg = 7;
  } else if (VTERM_COLOR_IS_INDEXED(&c.fg)) {
    out.fg = DosColour(c.fg.indexed.idx);
  } else {
    out.fg = -1;
  }
  // Bold stands for the bright half of the DOS colours: brown, 6, becomes yellow, 14. Colours that
  // are bright already, or have no DOS number, stay as they are.
  if (out.bold && out.fg >= 0 && out.fg < 8) out.fg += 8;
  if (VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) {
    out.bg = 0;
    // Tells the terminal's own background from a black that the program asked for; both have bg 0.
    out.default_bg = true;
  } else if (VTERM_COLOR_IS_INDEXED(&c.bg)) {
    out.bg = DosColour(c.bg.indexed.idx);
  } else {
    out.bg = -1;
  }
  return out;
}

std::string PtyTerminal::Row(int row) const {
  return Text(row, 1, impl_->cols);
}

std::string PtyTerminal::Text(int row, int col, int n) const {
  std::string text;
  for (int c = col; c < col + n; ++c) text += At(row, c).utf8;
  return text;
}

bool PtyTerminal::HasText(std::string_view utf8) const {
  for (int r = 1; r <= impl_->rows; ++r) {
    // Each row is searched by itself, so text that runs on into the next row is not found.
    if (Row(r).find(utf8) != std::string::npos) return true;
  }
  return false;
}

std::pair<int, int> PtyTerminal::Find(std::string_view text) const {
  for (int r = 1; r <= impl_->rows; ++r) {
    std::string line;
    for (int c = 1; c <= impl_->cols; ++c) {
      const std::string glyph = At(r, c).utf8;
      // Each cell gives exactly one byte, so an offset in the line is a column. In a row beginning
      // with a box character, a blank and OK, the three-byte box character becomes a question
      // mark, and OK is found at offset 2, column 3. Glyphs beyond ASCII cannot be searched for.
      line += glyph.size() == 1 ? glyph[0] : '?';
    }
    const std::size_t at = line.find(text);
    if (at != std::string::npos) return {r, static_cast<int>(at) + 1};
  }
  // Not found: real rows and columns start at 1.
  return {0, 0};
}

std::string PtyTerminal::Dump() const {
  std::string out;
  for (int r = 1; r <= impl_->rows; ++r) {
    char num[16];
    std::snprintf(num, sizeof num, "%2d|", r);
    out += num + Row(r) + "|\n";
  }
  return out;
}

int PtyTerminal::Rows() const {
  return impl_->rows;
}
int PtyTerminal::Cols() const {
  return impl_->cols;
}
int PtyTerminal::CursorRow() const {
  return impl_->cursor.row + 1;
}
int PtyTerminal::CursorCol() const {
  return impl_->cursor.col + 1;
}
bool PtyTerminal::CursorVisible() const {
  return impl_->cursor_visible;
}
bool PtyTerminal::AltScreen() const {
  return impl_->alt_screen;
}
int PtyTerminal::AltScreenExits() const {
  return impl_->alt_screen_exits;
}
bool PtyTerminal::AltScreenSeen() const {
  return impl_->alt_screen_seen;
}

bool PtyTerminal::EchoAndCanonical() const {
  termios t{};
  // On Linux the master side reports the modes of the slave.
  if (impl_->master < 0 || tcgetattr(impl_->master, &t) != 0) return false;
  return (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
}

bool PtyTerminal::MouseReporting() const {
  return impl_->mouse != VTERM_PROP_MOUSE_NONE;
}

PtyTerminal::MouseMode PtyTerminal::Mouse() const {
  switch (impl_->mouse) {
    case VTERM_PROP_MOUSE_CLICK:
      return MouseMode::kClick;
    case VTERM_PROP_MOUSE_DRAG:
      return MouseMode::kDrag;
    case VTERM_PROP_MOUSE_MOVE:
      return MouseMode::kMove;
    default:
      return MouseMode::kNone;
  }
}

bool PtyTerminal::BracketedPaste() const {
  // The emulator brackets a paste only when the mode is on.
  std::string out;
  // Captured, so that asking about the mode sends the program nothing.
  impl_->captured = &out;
  vterm_keyboard_start_paste(impl_->vt);
  impl_->captured = nullptr;
  return !out.empty();
}

std::string PtyTerminal::DeviceName() const {
  char name[64] = {};
  if (impl_->master < 0 || ptsname_r(impl_->master, name, sizeof name) != 0) return {};
  return name;
}

std::string PtyTerminal::TerminalProblems() const {
  // Stays empty when the terminal is as a program should leave it. If no program was started, the
  // echo check fails and is reported.
  std::string problems;
  if (AltScreen()) problems += "the alternate screen is still on; ";
  if (!CursorVisible()) problems += "the cursor is hidden; ";
  if (!EchoAndCanonical()) problems += "echo or line mode is off; ";
  if (MouseReporting()) problems += "mouse reporting is still on; ";
  return problems;
}

std::size_t PtyTerminal::BytesReceived() const {
  return impl_->received;
}

}  // namespace bwq::rig
