// The end-to-end rig: a real program in a pseudo-terminal, its output read
// back through a real terminal emulator (libvterm), keys sent as a terminal
// sends them. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bwq::rig {

constexpr int kDefaultTimeoutMs = 10000;

enum class Key {
  kEnter,
  kEsc,
  kTab,
  kBackspace,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
};
// The bytes an xterm sends for the key.
std::string KeyBytes(Key key);

// Whether a child can be started without capability cap (CAP_SYS_TIME, ...):
// not for root that may not shrink the bounding set (no CAP_SETPCAP) while
// it holds cap there.
bool CanWithholdCapability(int cap);

// BWQ_RIG_TERM when set, else xterm-256color.
std::string DefaultTerm();

struct ProgramOptions {
  std::vector<std::string> argv;  // argv[0]: the program's path
  // Set in the child's environment on top of this process's (which loses
  // LINES, COLUMNS and NO_COLOR first, so the terminal size and colours are
  // the rig's).
  std::vector<std::pair<std::string, std::string>> env;
  std::string cwd;  // empty: this process's
  int rows = 25;
  int cols = 80;
  // Also "xterm" (8 colours), "xterm-16color", ...; empty: TERM is not set.
  // BWQ_RIG_TERM in the tests' environment changes the default, to run a
  // suite on another type.
  std::string term = DefaultTerm();
  bool no_color = false;  // sets NO_COLOR=1
  // Takes CAP_SYS_TIME away from the child, so that it can never set the
  // host's clock; a child that could keep it is not started.
  bool drop_sys_time = true;
  // Takes CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER away from the
  // child, so that even as root it is held to the files' permission bits.
  bool drop_file_rights = false;
  // When not negative, the largest file (in bytes) the child may write, as a
  // full disk would stop it: a write beyond it raises SIGXFSZ (which the
  // child keeps at its default action, ending the process, unless it ignores
  // the signal itself) and then fails with EFBIG.
  long long file_size_limit = -1;
};

// An interactive bash with job control and the prompt "job$ ", for the tests
// of Ctrl-Z and fg (which skip where /bin/bash is missing).
ProgramOptions JobControlShell();

struct ExitStatus {
  bool ended = false;  // false: still running when the wait ran out
  bool exited = false;
  int code = -1;   // when exited
  int signal = 0;  // when ended by a signal
  std::string Describe() const;
};

// One cell as the terminal emulator shows it.
struct Cell {
  std::string utf8;  // the glyph; " " for an empty cell
  int cp437 = -1;    // its code page 437 byte, -1 when there is none
  // DOS colour numbers (0-15), -1 for a colour that no DOS colour gives. A
  // bold cell in one of the eight base colours counts as its bright colour,
  // as an 8-colour terminal shows it.
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  // The terminal's own background, which the emulator reports as 0.
  bool default_bg = false;
};

class PtyTerminal {
 public:
  explicit PtyTerminal(const ProgramOptions& options);
  ~PtyTerminal();  // kills the program if it still runs
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool Started() const;
  const std::string& Error() const;
  pid_t Pid() const;

  void Send(std::string_view bytes);
  void SendKey(Key key);
  // Sends the bytes and waits until the program has read as many more (of
  // its terminal and anything else), so that a key typed before a resize or
  // a signal is known to have been taken before it. False when the program
  // has not read them in time.
  bool SendAndWaitRead(std::string_view bytes, int timeout_ms = kDefaultTimeoutMs);
  // A press and release of the left button, or one step of the wheel, at a
  // 1-based row and column, as the emulator reports them in the mode the
  // program has asked for; gives the bytes sent (none when the program
  // asked for no mouse reporting).
  std::string Click(int row, int col);
  std::string Wheel(int row, int col, bool up);
  void Signal(int sig);
  // Changes the pseudo-terminal's size (the program gets SIGWINCH).
  void Resize(int rows, int cols);

  // Reads the program's output until done() holds or timeout_ms pass.
  bool WaitUntil(const std::function<bool()>& done, int timeout_ms = kDefaultTimeoutMs);
  // Text anywhere on the screen, or at a 1-based row and column.
  bool WaitForText(std::string_view utf8, int timeout_ms = kDefaultTimeoutMs);
  bool WaitForTextAt(int row, int col, std::string_view utf8, int timeout_ms = kDefaultTimeoutMs);
  // Waits for the program to end, reading its output meanwhile.
  ExitStatus WaitExit(int timeout_ms = kDefaultTimeoutMs);

  // 1-based. Row() gives the whole row as UTF-8, Text() n cells of it from
  // col.
  Cell At(int row, int col) const;
  std::string Row(int row) const;
  std::string Text(int row, int col, int n) const;
  bool HasText(std::string_view utf8) const;
  // The 1-based row and column where ASCII text first stands; {0, 0} when
  // it is nowhere.
  std::pair<int, int> Find(std::string_view text) const;
  // Every row, numbered, for failure messages.
  std::string Dump() const;
  int Rows() const;
  int Cols() const;

  int CursorRow() const;
  int CursorCol() const;
  bool CursorVisible() const;
  bool AltScreen() const;
  // Whether the program has switched to the alternate screen at any time.
  bool AltScreenSeen() const;
  // How often the alternate screen was left so far: a hand-over and back
  // may both come within one read of the output.
  int AltScreenExits() const;
  // ECHO and ICANON of the pseudo-terminal's modes.
  bool EchoAndCanonical() const;
  // Whether the program has left mouse reporting (any kind) or bracketed
  // paste turned on.
  bool MouseReporting() const;
  // Which mouse reporting: none, buttons (click), buttons and drags, or
  // all motion.
  enum class MouseMode { kNone, kClick, kDrag, kMove };
  MouseMode Mouse() const;
  bool BracketedPaste() const;
  // The pseudo-terminal's own device (/dev/pts/N), for writing to the
  // screen as a background job of the program would.
  std::string DeviceName() const;
  // What is wrong with the terminal once the program has ended: the
  // alternate screen still on, the cursor hidden, echo or line mode off,
  // mouse reporting on.
  // Empty when it is intact.
  std::string TerminalProblems() const;
  // Bytes the program has written so far.
  std::size_t BytesReceived() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bwq::rig
