/*
 * Connects the program to its installed device and clock: every wait for a key, the mouse or time
 * goes through here. The waiting loops share a pattern: run the ticks that are due, present the
 * screen if it changed, then wait on the device no longer than to the next tick that matters. One
 * HostState for the process holds the device, the tick count and input that was taken but not yet
 * delivered. Install must come first, as most calls throw without a device.
 */
#include "platform/host.h"

#include <poll.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/keys.h"

namespace bwq {

namespace {

struct HostState {
  HostParts parts;
  Device* device = nullptr;
  TimeSource* time = nullptr;
  // No screen is presented yet; the largest value stands for that, so the first Flush presents.
  uint64_t presented_generation = ~uint64_t{0};
  TickSink* sink = nullptr;
  int64_t ticks_start_ms = 0;
  int64_t ticks_run = 0;
  std::optional<MouseEvent> unread;
  std::optional<uint8_t> scan;  // of ReadKeyByte
};

HostState& State() {
  static HostState state;
  return state;
}

// Milliseconds until the next tick that matters, or -1 when no ticks run.
int MsToNextUsefulTick() {
  HostState& s = State();
  if (!s.sink) return -1;
  // At least one tick ahead, even if the sink answers 0. With 18 ticks ahead of a fresh start at 0
  // ms, the due time is 988 ms; at 900 ms the wait is 88. An overdue tick gives 0, and the wait is
  // at most a minute.
  int64_t ahead = std::max(1, s.sink->TicksUntilVisibleChange());
  int64_t due = host::TickDueMs(s.ticks_start_ms, s.ticks_run + ahead);
  int64_t wait = due - s.time->NowMs();
  return static_cast<int>(std::clamp<int64_t>(wait, 0, 60000));
}

}  // namespace

namespace host {

void Install(const HostParts& parts) {
  HostState& s = State();
  s.parts = parts;
  // Installing the same device and time source again only replaces the parts; running ticks and
  // pending input go on undisturbed.
  if (s.device == parts.device && s.time == parts.time) return;
  s.device = parts.device;
  s.time = parts.time;
  s.presented_generation = ~uint64_t{0};
  s.sink = nullptr;
  s.ticks_run = 0;
  s.unread.reset();
  s.scan.reset();
}

const HostParts& Parts() {
  return State().parts;
}

Device& CurrentDevice() {
  if (!State().device) throw std::logic_error("no device installed");
  return *State().device;
}

TimeSource& Time() {
  if (!State().time) throw std::logic_error("no time source installed");
  return *State().time;
}

void Flush() {
  HostState& s = State();
  if (!s.device) return;
  const ScreenMemory& screen = Screen();
  if (screen.Generation() == s.presented_generation) return;
  s.device->Present(screen);
  s.presented_generation = screen.Generation();
}

int64_t TickDueMs(int64_t start_ms, int64_t n) {
  // Counted from the start each time, so that rounding does not add up: ticks 1, 2 and 3 fall at
  // 54, 109 and 164 ms, where adding 54 each time would reach only 162.
  return start_ms + n * 10000000 / 182065;
}

void RunDueTicks() {
  HostState& s = State();
  if (!s.sink) return;
  int64_t now = s.time->NowMs();
  bool ran = false;
  // The sink is tested on every round because Tick may stop the ticks. The time was read once, so
  // ticks that fall due meanwhile are left to the next call.
  while (s.sink && TickDueMs(s.ticks_start_ms, s.ticks_run + 1) <= now) {
    // Counted before the call, so a Tick that restarts the ticks keeps its fresh count of 0.
    ++s.ticks_run;
    s.sink->Tick();
    ran = true;
  }
  if (ran) Flush();
}

void StartTicks(TickSink* sink) {
  HostState& s = State();
  s.sink = sink;
  s.ticks_start_ms = Time().NowMs();
  s.ticks_run = 0;
}

void StopTicks() {
  State().sink = nullptr;
}

bool TicksRunning() {
  return State().sink != nullptr;
}

bool KeyPressed() {
  RunDueTicks();
  Flush();
  return CurrentDevice().WaitKey(0);
}

Key ReadKey() {
  Device& device = CurrentDevice();
  // Asking for a key gives up a mouse event that was put back.
  State().unread.reset();
  for (;;) {
    RunDueTicks();
    Flush();
    if (device.WaitKey(MsToNextUsefulTick())) return device.TakeKey();
  }
}

int ReadKeyByte() {
  std::optional<uint8_t>& scan = State().scan;
  if (scan) {
    const uint8_t s = *scan;
    scan.reset();
    return s;
  }
  const Key k = ReadKey();
  // An extended key takes two calls: this one gives its Char and the next its scan code, without
  // waiting.
  if (k.IsExtended()) scan = k.Scan();
  return k.Char();
}

bool ScanPending() {
  return State().scan.has_value();
}

bool EscPressed() {
  // Keys before the Esc are read and lost, and without an Esc all waiting keys are used up.
  while (KeyPressed()) {
    if (ReadKey() == Key::Character(key::kEsc)) return true;
  }
  return false;
}

Input ReadInput() {
  Input in;
  HostState& s = State();
  // An event put back comes first, before the device is asked for anything.
  if (s.unread) {
    in.mouse = *s.unread;
    in.is_mouse = true;
    s.unread.reset();
    return in;
  }
  Device& device = CurrentDevice();
  device.WaitsForInput();
  for (;;) {
    RunDueTicks();
    Flush();
    if (device.WaitInput(MsToNextUsefulTick())) {
      in.is_mouse = device.TakeMouse(in.mouse);
      if (!in.is_mouse) in.key = device.TakeKey();
      return in;
    }
  }
}

void UnreadMouse(const MouseEvent& event) {
  // There is room for one event; a second one replaces the first.
  State().unread = event;
}

// Remembers the device, so the destructor releases the same one even if another is installed
// meanwhile. That device must outlive this object.
MouseHeldOff::MouseHeldOff() : device_(State().device) {
  if (device_) device_->HoldMouse(true);
}

MouseHeldOff::~MouseHeldOff() {
  if (device_) device_->HoldMouse(false);
}

namespace {

// Runs the ticks as they fall due and presents the screen for ms
// milliseconds, waiting in between with wait(at_most_ms) no longer than to
// the next tick that matters. True as soon as wait says it was answered;
// false when the time ran out.
template <class Wait>
bool RunTicksFor(int ms, Wait wait) {
  TimeSource& time = Time();
  int64_t deadline = time.NowMs() + std::max(0, ms);
  for (;;) {
    RunDueTicks();
    Flush();
    int64_t left = deadline - time.NowMs();
    if (left <= 0) return false;
    int tick = MsToNextUsefulTick();
    // With 20 ms left and a tick in 30, it waits 20. A tick due now still gives 1, so the loop
    // does not spin on waits of 0.
    if (wait(static_cast<int>(tick < 0 ? left : std::min<int64_t>(left, std::max(tick, 1))))) {
      return true;
    }
  }
}

}  // namespace

void Delay(int ms) {
  Device& device = CurrentDevice();
  RunTicksFor(ms, [&](int wait) {
    device.Idle(wait);
    // Never reports an answer, so the delay runs its full time.
    return false;
  });
}

bool KeyWithin(int ms, bool mouse_too) {
  Device& device = CurrentDevice();
  auto wait = [&](int at_most) {
    return mouse_too ? device.WaitInput(at_most) : device.WaitKey(at_most);
  };
  if (mouse_too) device.WaitsForInput();
  // With ms at 0 or less, RunTicksFor returns before it calls wait, so this last look finds a key
  // that is already there.
  return RunTicksFor(ms, wait) || wait(0);
}

// True means input is there, false that fd became readable. When only the tick's time has passed,
// the loop goes round again.
bool KeyOrReadable(int fd, bool mouse_too) {
  Device& device = CurrentDevice();
  if (mouse_too) device.WaitsForInput();
  for (;;) {
    RunDueTicks();
    Flush();
    const int tick = MsToNextUsefulTick();
    bool readable = false;
    if (device.WaitKeyOrReadable(tick < 0 ? -1 : std::max(tick, 1), fd, readable, mouse_too)) {
      return true;
    }
    if (readable) return false;
  }
}

void Bell() {
  CurrentDevice().Bell();
}

}  // namespace host

bool Device::WaitKeyOrReadable(int timeout_ms, int fd, bool& readable, bool mouse_too) {
  readable = false;
  auto wait = [&](int at_most) { return mouse_too ? WaitInput(at_most) : WaitKey(at_most); };
  // Input is looked at before fd, so when both are ready it wins and readable stays false.
  if (wait(0)) return true;
  pollfd p{fd, POLLIN, 0};
  if (fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    readable = true;
    return false;
  }
  return wait(timeout_ms);
}

Key HandedOver::ReadKey() {
  // Asks the device directly, with no time limit: unlike host::ReadKey, it runs no ticks and
  // presents no screen.
  device_.WaitKey(-1);
  return device_.TakeKey();
}

}  // namespace bwq
