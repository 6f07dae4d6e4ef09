// The headless host of the tests: a device whose keys come from a script,
// that presents nothing and whose waits advance a virtual time at once.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/host.h"

namespace bwq {

// A device for tests: keys come from a script, presenting does nothing, and
// waiting advances the virtual time at once. Waiting for a key without limit
// when the script is empty throws OutOfKeys, so a test cannot hang.
struct OutOfKeys {};

class VirtualTime : public TimeSource {
 public:
  int64_t NowMs() override { return now_ms; }
  int64_t now_ms = 0;
};

class HeadlessDevice : public Device {
 public:
  explicit HeadlessDevice(VirtualTime& time) : time_(time) {}
  void Present(const ScreenMemory&) override { ++presents; }
  bool WaitKey(int timeout_ms) override;
  Key TakeKey() override;
  bool WaitInput(int timeout_ms) override;
  bool TakeMouse(MouseEvent& event) override;
  void HoldMouse(bool hold) override;
  void Idle(int ms) override;
  void Bell() override { ++bells; }
  // Counts hand-overs, and their ends as resumes.
  std::unique_ptr<HandedOver> Suspend() override;

  // Queues bytes as typed, a key each; "\r" is Enter, "\x1b" Esc, and 0
  // followed by a scan code the extended key, as DOS reads it.
  void Type(const std::string& bytes);
  // Queues an extended key.
  void TypeExtended(uint8_t scan);
  // Queues a pause: the key after it arrives ms later.
  void TypePause(int ms);
  // Queues a mouse event: a press of the left button, a step of the wheel.
  void Click(int row, int col, int button = MouseEvent::kLeft);
  void Wheel(int row, int col, bool up);
  std::size_t Pending() const { return keys_.size(); }

  int presents = 0;
  int bells = 0;
  int suspends = 0;
  int resumes = 0;
  int mouse_holds = 0;    // holds so far
  int mouse_held = 0;     // holds not yet released
  int mouse_dropped = 0;  // mouse events passed over by readers of keys

 private:
  struct Item {
    enum class Kind : uint8_t { kKey, kPause, kMouse } kind = Kind::kKey;
    Key key;
    int pause_ms = 0;
    MouseEvent mouse;
  };
  // WaitKey and WaitInput.
  bool Wait(int timeout_ms, bool mouse_too);
  VirtualTime& time_;
  std::deque<Item> keys_;
};

// Waiting for a key while the script is empty throws OutOfKeys, also while
// the timer tick runs (virtual time would otherwise run on for ever).
// Installs a HeadlessDevice and VirtualTime for the lifetime of the object,
// with a fresh 25-row colour screen.
//
// The one stand-in of the tests for the host: the other parts (HostParts)
// are the host's own until a test puts its own in with a Use call; all go
// back to the host's when the object goes.
class HeadlessHost {
 public:
  HeadlessHost();
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // Each installs one part in place of the one installed (not owned).
  void UseDevice(Device& device);
  void UseTime(TimeSource& time);
  void UseClock(dos::DosClock* clock);          // nullptr: the host's clock
  void UseDisks(dos::Disks* disks);             // nullptr: the host's disks
  void UseExec(dos::ExecHook start);            // empty: programs really start
  void UsePrinter(printer::ListPrinter print);  // empty: the printer channel

  VirtualTime time;
  HeadlessDevice device{time};

 private:
  void Reinstall() { host::Install(parts_); }
  HostParts parts_;
};

}  // namespace bwq
