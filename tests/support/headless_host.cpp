/*
 * Plays a scripted queue of keys, pauses and mouse events to code that reads a device, and
 * installs that device as the host's. Waits consume pauses from the front of the queue and move
 * the virtual time by the same amount, so a script unfolds without real delay. A reader waits
 * first and then takes the item that the wait left at the front.
 */
#include "tests/support/headless_host.h"

#include <algorithm>
#include <utility>

namespace bwq {

std::unique_ptr<HandedOver> HeadlessDevice::Suspend() {
  // The resume is counted when the caller destroys the returned object, so the device must outlive
  // it.
  struct Counted : HandedOver {
    explicit Counted(HeadlessDevice& d) : HandedOver(d), headless(d) {}
    ~Counted() override { ++headless.resumes; }
    HeadlessDevice& headless;
  };
  ++suspends;
  return std::make_unique<Counted>(*this);
}

bool HeadlessDevice::WaitKey(int timeout_ms) {
  return Wait(timeout_ms, false);
}

bool HeadlessDevice::WaitInput(int timeout_ms) {
  return Wait(timeout_ms, true);
}

bool HeadlessDevice::Wait(int timeout_ms, bool mouse_too) {
  for (;;) {
    if (keys_.empty()) {
      // A poll (timeout 0) just answers; a wait would never end.
      if (timeout_ms < 0 || (timeout_ms > 0 && host::TicksRunning())) throw OutOfKeys{};
      time_.now_ms += timeout_ms;
      return false;
    }
    Item& front = keys_.front();
    if (front.kind == Item::Kind::kKey || (front.kind == Item::Kind::kMouse && mouse_too)) {
      return true;
    }
    // A reader of keys alone cannot take this event, and left in front it would block the keys
    // behind it.
    if (front.kind == Item::Kind::kMouse) {
      ++mouse_dropped;
      keys_.pop_front();
      continue;
    }
    // The pause ends within the wait: with 500 ms to wait and a pause of 200, time moves on 200
    // and the next item has 300 left to arrive in.
    if (timeout_ms < 0 || timeout_ms >= front.pause_ms) {
      time_.now_ms += front.pause_ms;
      if (timeout_ms >= 0) timeout_ms -= front.pause_ms;
      keys_.pop_front();
      continue;
    }
    // The wait ends first: 100 ms against a pause of 250 leaves 150 for the next call.
    time_.now_ms += timeout_ms;
    front.pause_ms -= timeout_ms;
    return false;
  }
}

void HeadlessDevice::Idle(int ms) {
  time_.now_ms += ms;
  // Idling uses up pauses but stops at a key or mouse event, which stays queued; the time has
  // already moved by the full ms.
  while (ms > 0 && !keys_.empty() && keys_.front().kind == Item::Kind::kPause) {
    Item& front = keys_.front();
    int used = std::min(ms, front.pause_ms);
    front.pause_ms -= used;
    ms -= used;
    if (front.pause_ms <= 0) keys_.pop_front();
  }
}

Key HeadlessDevice::TakeKey() {
  while (!keys_.empty() && keys_.front().kind == Item::Kind::kMouse) {
    ++mouse_dropped;
    keys_.pop_front();
  }
  // A pause in front also throws, since its key has not arrived yet; WaitKey must have returned
  // true before.
  if (keys_.empty() || keys_.front().kind != Item::Kind::kKey) throw OutOfKeys{};
  const Key key = keys_.front().key;
  keys_.pop_front();
  return key;
}

bool HeadlessDevice::TakeMouse(MouseEvent& event) {
  if (keys_.empty() || keys_.front().kind != Item::Kind::kMouse) return false;
  event = keys_.front().mouse;
  keys_.pop_front();
  return true;
}

void HeadlessDevice::HoldMouse(bool hold) {
  if (hold) {
    ++mouse_holds;
    ++mouse_held;
  } else {
    --mouse_held;
  }
}

void HeadlessDevice::Click(int row, int col, int button) {
  MouseEvent e;
  e.button = button;
  e.row = row;
  e.col = col;
  keys_.push_back({Item::Kind::kMouse, Key(), 0, e});
}

void HeadlessDevice::Wheel(int row, int col, bool up) {
  MouseEvent e;
  e.kind = up ? MouseEvent::Kind::kWheelUp : MouseEvent::Kind::kWheelDown;
  e.row = row;
  e.col = col;
  keys_.push_back({Item::Kind::kMouse, Key(), 0, e});
}

void HeadlessDevice::Type(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    // A 0 as the last byte has no scan code after it and is queued as a plain character.
    if (b == 0 && i + 1 < bytes.size()) {
      TypeExtended(static_cast<uint8_t>(bytes[++i]));
    } else {
      keys_.push_back({Item::Kind::kKey, Key::Character(b), 0, {}});
    }
  }
}

void HeadlessDevice::TypeExtended(uint8_t scan) {
  keys_.push_back({Item::Kind::kKey, Key::Extended(scan), 0, {}});
}

void HeadlessDevice::TypePause(int ms) {
  keys_.push_back({Item::Kind::kPause, Key(), ms, {}});
}

HeadlessHost::HeadlessHost() {
  Screen().SetRows(ScreenMemory::kLayoutRows);
  Screen().SetVideoMode(3);
  Screen().SetCursor(1, 1);
  Screen().SetCursorVisible(true);
  parts_.device = &device;
  parts_.time = &time;
  Reinstall();
}

HeadlessHost::~HeadlessHost() {
  host::Install({});
}

void HeadlessHost::UseDevice(Device& other) {
  parts_.device = &other;
  Reinstall();
}

// This changes only what the host reads; the headless device still advances the VirtualTime it was
// built with.
void HeadlessHost::UseTime(TimeSource& other) {
  parts_.time = &other;
  Reinstall();
}

void HeadlessHost::UseClock(dos::DosClock* clock) {
  parts_.clock = clock;
  Reinstall();
}

void HeadlessHost::UseDisks(dos::Disks* disks) {
  parts_.disks = disks;
  Reinstall();
}

void HeadlessHost::UseExec(dos::ExecHook start) {
  parts_.start_program = std::move(start);
  Reinstall();
}

void HeadlessHost::UsePrinter(printer::ListPrinter print) {
  parts_.print_lines = std::move(print);
  Reinstall();
}

}  // namespace bwq
