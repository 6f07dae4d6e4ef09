// The program's link to the outside: a display device that presents the
// screen memory and delivers keys, a time source, and the timer tick; and
// the parts of the host a run may stand in for, installed together
// (HostParts).
//
// Programs never talk to a terminal themselves. They write screen memory and
// call Flush, ReadKey, KeyPressed and Delay here; a real run installs the
// terminal device, a test installs a headless device with scripted keys and
// virtual time (tests/support), so no unit test sleeps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/disks.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/exec.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"

namespace bwq {

class Device;

// The terminal while a program started by this one has it, got from
// Device::Suspend: the normal screen, written, cleared and read through
// this object, and taken back by the device when the object goes, so that
// no way out of a run (an error, an exception) leaves it handed over.
class HandedOver {
 public:
  explicit HandedOver(Device& device) : device_(device) {}
  virtual ~HandedOver() = default;
  HandedOver(const HandedOver&) = delete;
  HandedOver& operator=(const HandedOver&) = delete;

  // Writes UTF-8 text (false when the display cannot); with attr, in the
  // colours of that DOS attribute where the screen was shown in colours.
  virtual bool Write(std::string_view utf8) {
    (void)utf8;
    return false;
  }
  virtual bool Write(std::string_view utf8, uint8_t attr) {
    (void)attr;
    return Write(utf8);
  }
  // Clears it, so a program starts on a blank screen as it did on the PC
  // (the shell clears its full-screen window first).
  virtual void Clear() {}
  // One key press. The default takes the device's next key.
  virtual Key ReadKey();

 protected:
  Device& device_;
};

// A display and keyboard. Keys are delivered whole, an extended key with its
// scan code as one key.
class Device {
 public:
  virtual ~Device() = default;
  // Sends what changed in the screen memory since the last call.
  virtual void Present(const ScreenMemory& screen) = 0;
  // Waits at most timeout_ms (negative: without limit) for a key; true when
  // one is ready. Time spent here passes on the time source.
  virtual bool WaitKey(int timeout_ms) = 0;
  // Waits as WaitKey does (as WaitInput with mouse_too), and also ends when
  // the descriptor fd turns readable (false, with readable set). The
  // default, for devices in virtual time, looks at fd only before the wait.
  virtual bool WaitKeyOrReadable(int timeout_ms, int fd, bool& readable, bool mouse_too);
  // Takes the next key; only after WaitKey gave true. Mouse events before it
  // are passed over: readers of keys alone never see the mouse.
  virtual Key TakeKey() = 0;
  // For the readers that take the mouse too (the menus): WaitInput waits as
  // WaitKey does, for a key or a mouse event; TakeMouse takes the next
  // input when it is a mouse event.
  virtual bool WaitInput(int timeout_ms) { return WaitKey(timeout_ms); }
  // Told before the screen is presented for a wait that takes the mouse too
  // (WaitInput), so that what the display needs for the mouse goes with it.
  virtual void WaitsForInput() {}
  virtual bool TakeMouse(MouseEvent& event) {
    (void)event;
    return false;
  }
  // Mouse reporting, where the display has it, is on while the program
  // shows its screen; each hold keeps it off until released (while an
  // answer is typed, so that the terminal's own selecting and pasting work).
  virtual void HoldMouse(bool hold) { (void)hold; }
  // Waits ms milliseconds; keys typed meanwhile stay queued.
  virtual void Idle(int ms) = 0;
  virtual void Bell() {}
  // Gives the terminal to a child program until the result goes; the next
  // Present then paints every cell. The default hands nothing over.
  virtual std::unique_ptr<HandedOver> Suspend() { return std::make_unique<HandedOver>(*this); }
  // Gives the terminal back for good (normal end, error report, signal).
  virtual void Shutdown() {}
  // Rows the display can show (for the 43/50-line mode); at least 25.
  virtual int AvailableRows() { return 25; }
};

// Milliseconds on a monotonic clock.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual int64_t NowMs() = 0;
};

// Receives the PC timer tick (18.2065 times a second) while installed.
class TickSink {
 public:
  virtual ~TickSink() = default;
  virtual void Tick() = 0;
  // How many ticks from now until the next tick that changes what is shown;
  // lets an idle program sleep until then instead of waking every tick.
  virtual int TicksUntilVisibleChange() { return 1; }
};

namespace printer {
struct PrintOutcome;  // printer.h
// Gives the next line to print (code page 437, without its line end), false
// at the end.
using LineSource = std::function<bool(std::string& line)>;
// Prints lines in place of the printer channel: a test's printer.
using ListPrinter = std::function<PrintOutcome(const LineSource& next)>;
}  // namespace printer

// What a program asks of the host besides its files and directories, which
// it reaches through platform/dos alone (files.h, paths.h; the tests give
// them directories of their own): the display and keys, the time, the DOS
// clock, the disks' figures, the start of programs and the printer. A real
// run installs the terminal and a monotonic time and leaves the rest to the
// host; a test stands in for any of them (tests/support/headless_host.h).
// Nothing is owned.
struct HostParts {
  Device* device = nullptr;
  TimeSource* time = nullptr;
  dos::DosClock* clock = nullptr;  // null: the host's clock
  dos::Disks* disks = nullptr;     // null: the host's file systems
  // Empty: programs are found and started (dos::ExecWith); else the start
  // of the child, with the hand-over and the pause as they are.
  dos::ExecHook start_program;
  // Empty: lists are printed through the printer channel of the settings.
  printer::ListPrinter print_lines;
};

namespace host {

// Installs the parts the program runs on, all at once. The timer tick and
// what was presented start afresh when the device or the time changes.
void Install(const HostParts& parts);
const HostParts& Parts();
Device& CurrentDevice();
TimeSource& Time();

// Presents the screen memory now.
void Flush();
// True when a key is waiting (ticks that fell due are run first).
bool KeyPressed();
// Flushes, then waits for the next key, running the timer tick meanwhile.
Key ReadKey();
// ReadKey as DOS reads keys, a byte at a time: an extended key gives 0, and
// its scan code at the next call, ScanPending in between. Installing a
// device forgets a scan code not yet read.
int ReadKeyByte();
bool ScanPending();
// True when Esc was typed since the last look; the other keys waiting are
// dropped (a long job that only Esc can stop).
bool EscPressed();

// A key, or a mouse event.
struct Input {
  Key key;
  MouseEvent mouse;
  bool is_mouse = false;
  bool IsMouse() const { return is_mouse; }
};
// ReadKey for the readers that take the mouse too.
Input ReadInput();
// Makes the event the next ReadInput's: a click that closed a pull-down
// goes on to the menu under it. ReadKey forgets it.
void UnreadMouse(const MouseEvent& event);

// Keeps mouse reporting off while it lives.
class MouseHeldOff {
 public:
  MouseHeldOff();
  ~MouseHeldOff();
  MouseHeldOff(const MouseHeldOff&) = delete;
  MouseHeldOff& operator=(const MouseHeldOff&) = delete;

 private:
  Device* device_;
};
// Flushes, then waits ms milliseconds, running the timer tick meanwhile;
// keys typed meanwhile stay queued.
void Delay(int ms);
// Flushes, then waits at most ms milliseconds for a key, running the timer
// tick meanwhile; true when one is ready (ReadKey then takes it at once).
// With mouse_too, a mouse event counts too, for a reader that takes the
// mouse (ReadInput then takes it).
bool KeyWithin(int ms, bool mouse_too = false);
// Flushes, then waits for a key or for the descriptor fd to turn readable
// (a file watch), without a limit, running the timer tick meanwhile; true
// when a key (with mouse_too, or a mouse event) is ready, false when fd is.
bool KeyOrReadable(int fd, bool mouse_too = false);
void Bell();

// The timer tick. One sink at a time; its ticks run on absolute deadlines
// from StartTicks, inside ReadKey, Delay and KeyPressed.
void StartTicks(TickSink* sink);
void StopTicks();
bool TicksRunning();
// Runs the ticks that fell due up to now (and presents if any ran).
void RunDueTicks();
// Tick number n falls due n * 10000 / 182065 seconds after the start.
int64_t TickDueMs(int64_t start_ms, int64_t n);

}  // namespace host

}  // namespace bwq
