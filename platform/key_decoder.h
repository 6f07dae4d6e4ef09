// Turns the bytes a terminal sends for the keyboard into keys (Key): a
// character of code page 437, or an extended key with its scan code.
//
// The decoder has no clock and no file descriptor: bytes come in through Add
// and the passing of time through Timeout, so its behaviour, the Esc timing
// included, is a plain function of its input.
//
// - Characters arrive as UTF-8 and are given as their code page 437 byte;
//   a character that code page 437 cannot show, one it shows at a control
//   position (♪, ◘, ←, ⌂, ...: only real keys are Enter, Backspace
//   or Esc), and malformed UTF-8 are dropped.
// - CR and LF are Enter (13), DEL and BS are Backspace (8), Tab is 9; other
//   control characters pass as they are, but Ctrl-L is no key: it asks for
//   the screen to be drawn again (TakeRepaint); NUL (Ctrl-@) is the extended
//   key of scan code 3, as the PC keyboard gives it.
// - The cursor, editing and function keys are understood in the xterm,
//   VT220, Linux-console and application-mode forms; modifiers are ignored.
//   A sequence that is not understood is swallowed whole.
// - ESC alone is Esc once kEscTimeoutMs have passed without a further byte.
//   ESC followed by a byte that starts no sequence gives Esc and then that
//   byte (Alt is not told apart). A sequence still unfinished when the time
//   runs out is swallowed, and so is what is left of it when that comes
//   within kStaleMs (a report split by a slow line never leaks as keys).
// - Mouse reports, in xterm's SGR form (ESC [ < b ; col ; row M, or m for a
//   release) and in the older X10 form (ESC [ M and three bytes), are mouse
//   events in the same stream as the keys, in the order they came: a press
//   of a button and a step of the wheel. Releases, motion, extra buttons and
//   malformed reports are swallowed. Readers of keys alone pass over the
//   mouse (TakeKey).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace bwq {

class KeyDecoder {
 public:
  static constexpr int kEscTimeoutMs = 50;
  static constexpr int kStaleMs = 1000;
  // Mouse events kept at most while nobody takes them; later ones are lost.
  static constexpr std::size_t kMaxMouseEvents = 64;

  // One byte from the terminal; restarts the wait for the rest of a sequence.
  void Add(uint8_t byte);
  void Add(std::string_view bytes);
  // elapsed_ms passed since the last Add or Timeout without a byte.
  void Timeout(int elapsed_ms);
  // Milliseconds until Timeout would finish what is pending (also the end of
  // a stale sequence's time); -1 when nothing waits for time.
  int MsUntilTimeout() const;

  static constexpr uint8_t kCtrlL = 0x0C;

  // A key is waiting (mouse events may come before it).
  bool HasKey() const { return keys_.size() > mice_.size(); }
  // A key or a mouse event is waiting.
  bool HasInput() const { return !keys_.empty(); }
  // True once after Ctrl-L came in.
  bool TakeRepaint();
  // The next key, passing over the mouse events before it; nothing when
  // there is none.
  std::optional<Key> TakeKey();
  // The next input when it is a mouse event.
  bool TakeMouse(MouseEvent& event);
  // Inputs waiting: keys and mouse events.
  std::size_t KeyCount() const { return keys_.size(); }
  // Forgets keys and any partial sequence.
  void Clear();

 private:
  // kX10 collects the three bytes of an X10 mouse report; kStale swallows
  // the rest of a sequence that timed out.
  enum class State { kGround, kEsc, kCsi, kCsiLinux, kSs3, kUtf8, kX10, kStale };
  void Ground(uint8_t byte);
  void FinishCsi(uint8_t final_byte);
  void FinishSs3(uint8_t final_byte);
  void FinishX10();
  // b: the report's button byte, less 32 in the X10 form.
  void Mouse(int b, int col, int row, bool release);
  void Extended(uint8_t scan);
  void Reset();

  State state_ = State::kGround;
  std::string params_;  // parameter and intermediate bytes of a sequence (the X10 report's bytes)
  std::string utf8_;    // bytes of a partial UTF-8 character
  std::size_t utf8_len_ = 0;
  int stale_bytes_ = 0;  // kStale after an X10 report: its bytes still to come
  int waited_ms_ = 0;
  bool repaint_ = false;
  // The inputs in order; nothing stands for the next event of mice_.
  std::deque<std::optional<Key>> keys_;
  std::deque<MouseEvent> mice_;
};

}  // namespace bwq
