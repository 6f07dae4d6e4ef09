// The clock counts timer ticks itself instead of asking for the time every
// second: it reads the DOS time once when it is put on and then keeps 18
// ticks to the second, passing over one tick after every 5 and another after
// every 154 counted seconds, which is the PC timer's 18.2065 ticks a second.
#include "shell/clock.h"

#include <array>
#include <cstring>

#include "platform/console.h"
#include "platform/dos/dos_clock.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/screen_memory.h"

namespace bwq::shell {

namespace {

constexpr int kLastOffset = 3980;  // the ten cells must end inside 80x25
constexpr int kCellBytes = 20;

// Byte offsets of the characters inside the ten (character, attribute) pairs;
// each ones digit follows its tens digit one pair later.
constexpr int kHourTens = 0, kMinuteTens = 6, kSecondTens = 12, kMeridiem = 16, kM = 18;

constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 13> kMonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

class ClockSink : public TickSink {
 public:
  void Tick() override { ClockTick(); }
  int TicksUntilVisibleChange() override;
};

struct ClockState {
  bool on = false;
  int offset = 0;
  std::array<uint8_t, kCellBytes> cells{};
  ClockCounters c;
  ClockSink sink;
};

ClockState& State() {
  static ClockState state;
  return state;
}

void TwoDigits(int at, int value, char lead) {
  auto& cells = State().cells;
  cells[at] = static_cast<uint8_t>(value >= 10 ? '0' + value / 10 : lead);
  cells[at + 2] = static_cast<uint8_t>('0' + value % 10);
}

void FormatHour() {
  int h = State().c.hour;
  State().cells[kMeridiem] = h >= 12 ? 'P' : 'A';
  TwoDigits(kHourTens, h > 12 ? h - 12 : h, ' ');
}
void FormatMinutes() {
  TwoDigits(kMinuteTens, State().c.minute, '0');
}
void FormatSeconds() {
  TwoDigits(kSecondTens, State().c.second, '0');
}

void PaintCells() {
  ScreenMemory& screen = Screen();
  std::memcpy(screen.Data() + State().offset, State().cells.data(), kCellBytes);
  screen.Touch();
}

void RefusePlace() {
  const std::string blanks(60, ' ');
  crt::WriteLn();
  crt::WriteLn(blanks);
  crt::WriteLn("  You have entered invalid CLOCK location information ");
  crt::WriteLn(blanks + "\a");
  crt::Delay(5000);
}

// One tick on a copy of the counters: true when it completes a second.
bool StepTick(ClockCounters& c) {
  if (c.five_seconds >= 5) {
    c.five_seconds = 0;
    return false;
  }
  if (c.long_seconds >= 154) {
    c.long_seconds = 0;
    return false;
  }
  if (++c.tick < 18) return false;
  c.tick = 0;
  ++c.five_seconds;
  ++c.long_seconds;
  return true;
}

int ClockSink::TicksUntilVisibleChange() {
  ClockCounters c = State().c;
  int n = 1;
  while (!StepTick(c)) ++n;
  return n;
}

}  // namespace

void ClockOn(int column, int row) {
  const int offset = (row - 1) * 160 + (column - 1) * 2;
  // A place left of column 1 or above row 1 may still give an offset inside
  // the screen, but it is not a place on it: refused like one past the end.
  if (offset > kLastOffset || column < 1 || row < 1) {
    RefusePlace();
    return;
  }
  ClockState& s = State();
  if (s.on) return;
  AddExitProc(&s, [] { ClockOff(); });
  s.offset = offset;
  std::memcpy(s.cells.data(), Screen().Data() + offset, kCellBytes);
  s.cells[4] = ':';
  s.cells[10] = ':';
  dos::Time t = dos::Clock().GetTime();
  s.c.hour = t.hour % 24;
  s.c.minute = t.minute % 60;
  s.c.second = t.second % 60;
  s.c.tick = static_cast<uint16_t>(t.hundredths / 6 % 18);
  FormatHour();
  s.cells[kM] = 'M';
  FormatMinutes();
  FormatSeconds();
  s.c.five_seconds = 0;
  PaintCells();
  s.on = true;
  host::StartTicks(&s.sink);
}

void ClockOff() {
  ClockState& s = State();
  if (!s.on) return;
  RemoveExitProc(&s);
  host::StopTicks();
  for (int i = 0; i < kCellBytes; i += 2) s.cells[i] = ' ';
  s.on = false;
  PaintCells();
}

bool ClockRunning() {
  return State().on;
}

void ClockTick() {
  ClockState& s = State();
  if (!s.on) return;
  if (!StepTick(s.c)) return;
  if (++s.c.second == 60) {
    s.c.second = 0;
    if (++s.c.minute == 60) {
      s.c.minute = 0;
      if (++s.c.hour == 24) s.c.hour = 0;
      FormatHour();
    }
    FormatMinutes();
  }
  FormatSeconds();
  PaintCells();
}

ClockCounters GetClockCounters() {
  return State().c;
}

void ResetClockCounters() {
  if (!State().on) State().c = ClockCounters{};
}

std::string DateText() {
  dos::Date d = dos::Clock().GetDate();
  std::string text = kDayNames[d.day_of_week % 7];
  text += ' ';
  text += d.month >= 1 && d.month <= 12 ? kMonthNames[d.month] : "";
  text += ' ' + std::to_string(d.day) + ", " + std::to_string(d.year);
  return text;
}

void HideCursor() {
  Screen().SetCursorVisible(false);
}

void Beep() {
  host::Bell();
  host::Delay(50);
}

std::string UpperCaseCopy(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

}  // namespace bwq::shell
