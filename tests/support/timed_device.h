// Scripted keys in virtual time, with something done at a set time (to a
// file that a program watches, say), and an end to a test that would
// otherwise wait for ever: past stop_at every wait throws OutOfKeys.
#pragma once

#include <functional>

#include "platform/host.h"
#include "tests/support/headless_host.h"

namespace bwq::testing {

class TimedDevice : public HeadlessDevice {
 public:
  explicit TimedDevice(VirtualTime& t) : HeadlessDevice(t), time_(t) {}
  bool WaitKey(int timeout_ms) override {
    BeforeWait(timeout_ms);
    return HeadlessDevice::WaitKey(timeout_ms);
  }
  bool WaitInput(int timeout_ms) override {
    BeforeWait(timeout_ms);
    return HeadlessDevice::WaitInput(timeout_ms);
  }
  // Only the action changes a watched file: without a key before it, the
  // wait runs on to it, and the file is looked at once it has run.
  bool WaitKeyOrReadable(int timeout_ms, int fd, bool& readable, bool mouse_too) override {
    if (action && action_at > time_.now_ms) {
      const int64_t until = action_at - time_.now_ms;
      if (timeout_ms < 0 || until < timeout_ms) {
        readable = false;
        const int wait = static_cast<int>(until);
        if (mouse_too ? HeadlessDevice::WaitInput(wait) : HeadlessDevice::WaitKey(wait)) {
          return true;
        }
        if (timeout_ms >= 0) timeout_ms -= static_cast<int>(until);
      }
    }
    return HeadlessDevice::WaitKeyOrReadable(timeout_ms, fd, readable, mouse_too);
  }
  std::function<void()> action;
  int64_t action_at = 0;
  int64_t stop_at = 0;
  int waits = 0;

 private:
  void BeforeWait(int timeout_ms) {
    if (timeout_ms > 0) ++waits;
    if (action && time_.now_ms >= action_at) {
      auto run = std::move(action);
      action = nullptr;
      run();
    }
    if (time_.now_ms >= stop_at) throw OutOfKeys{};
  }

  VirtualTime& time_;
};

// The headless host with a TimedDevice in place of its own device, for the
// object's lifetime.
class TimedHost {
 public:
  TimedHost() { host_.UseDevice(device); }
  TimedHost(const TimedHost&) = delete;
  TimedHost& operator=(const TimedHost&) = delete;
  // Lets the program under test run for ms more of virtual time at most.
  void RunFor(int64_t ms) { device.stop_at = time.now_ms + ms; }

 private:
  HeadlessHost host_;

 public:
  VirtualTime& time = host_.time;
  TimedDevice device{time};
};

}  // namespace bwq::testing
