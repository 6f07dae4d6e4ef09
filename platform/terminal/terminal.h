// The real display: the screen memory presented on the user's terminal, and
// the keyboard read raw from it. What changed is written by our own writer
// (frame_writer.h) on the terminal's terminfo capabilities; keys go through
// our own decoder (key_decoder.h): every byte read goes to it, so further
// input sequences (mouse reports, for one) belong there too.
//
// The terminal is opened through /dev/tty (close-on-exec, so child programs
// do not inherit it by accident), falling back to standard input and output.
// While a program runs the terminal shows the alternate screen; every way out
// gives it back: Shutdown, every signal that ends a program (re-raised after
// the restore, so the exit status tells it), also while a key is read on the
// handed-over terminal. Ctrl-L draws the whole screen again. After a started
// program the modes it may have left on (mouse reporting, bracketed paste,
// application keys, a scrolling region) are reset before the repaint.
//
// Mouse reporting (xterm's, on a terminal whose terminfo entry has the
// mouse key kmous) is on while a reader that takes the mouse waits for
// input (the menus, the record lists, the picker, the viewer) and off once
// a reader of keys alone waits (forms, prompts, the editors), so that the
// terminal's own selecting and wheel work there; never on when the user has
// turned it off (AllowMouse); off while the terminal is handed over, while
// an answer is typed (Device::HoldMouse) and on every way out, signals and
// Ctrl-Z included. A report's row is the screen's row under it, also on a
// terminal that shows a band of the screen.
//
// Ctrl-Z (SIGTSTP) is handled here, unless the program was started with it
// ignored: the handler gives the terminal back as for an ending signal,
// stops the program with the default action, and once it is continued takes
// the terminal again (the shell's modes of that moment are the ones given
// back later) and marks it resized, so that the next wait for a key asks
// its size and repaints every cell. A stop while the terminal is handed
// over stops the program and changes nothing on the terminal. SIGCONT alone
// (after SIGSTOP, which cannot be caught) also repaints. A child program
// runs in a process group of its own in the foreground, so Ctrl-Z reaches
// the child, not us (see dos/exec.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/host.h"

namespace bwq {

// Milliseconds on the system's monotonic clock.
class MonotonicTime : public TimeSource {
 public:
  int64_t NowMs() override;
};

class TerminalDevice : public Device {
 public:
  TerminalDevice();
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Takes the user's terminal; false (with nothing changed) when there is
  // none or its type is unknown.
  bool Open();
  // Takes the terminal on tty_fd (not closed by the device), of the given
  // terminfo type; for measurements on a pseudo-terminal.
  bool OpenOn(int tty_fd, const char* term_type);
  bool IsOpen() const;
  // True when the terminal shows no colours (none, or NO_COLOR is set); the
  // screen is then shown the monochrome adapter's way.
  bool Monochrome() const;
  // Colours the back end uses: 0 (monochrome), 8, 16 or 256.
  int Colours() const;

  void Present(const ScreenMemory& screen) override;
  bool WaitKey(int timeout_ms) override;
  bool WaitKeyOrReadable(int timeout_ms, int fd, bool& readable, bool mouse_too) override;
  Key TakeKey() override;
  bool WaitInput(int timeout_ms) override;
  void WaitsForInput() override;
  bool TakeMouse(MouseEvent& event) override;
  void HoldMouse(bool hold) override;
  // Before Open: whether mouse reporting may be used (on unless told).
  void AllowMouse(bool allowed);
  // Whether mouse reporting is used on the open terminal.
  bool Mouse() const;
  void Idle(int ms) override;
  void Bell() override;
  // The normal screen with the terminal's own modes, until the result goes;
  // the key read there is read in single keys without echo. The text in a
  // DOS attribute's colours is plain where the last screen was shown the
  // monochrome way.
  std::unique_ptr<HandedOver> Suspend() override;
  void Shutdown() override;
  int AvailableRows() override;

 private:
  struct Impl;
  class HandOver;
  std::unique_ptr<Impl> impl_;
};

// Why no full screen can run, in words for the user: no terminal at all, TERM
// unset, a type terminfo does not know, a printing terminal, or one without
// cursor addressing. term is the TERM value (nullptr when unset); on_terminal
// tells whether the program has a terminal to run on.
std::string UnusableTerminalReason(const char* term, bool on_terminal);

// The whole life of a program on the terminal: opens it (with the mouse as
// settings::MouseAllowed says), installs it with a monotonic clock, sets the
// video-mode byte (7 on a terminal without colours), runs body through
// RunProgram and gives its exit code. Without a usable terminal it says why
// on standard error and gives 1.
int RunOnTerminal(int argc, char** argv, const std::function<void()>& body);

}  // namespace bwq
