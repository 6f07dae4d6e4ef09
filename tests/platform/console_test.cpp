#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "tests/support/fake_dos_clock.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq {
namespace {

using testing::RowText;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { crt::Reset(); }
  HeadlessHost host_;
};

TEST_F(ConsoleTest, WritesWrapAtTheWindowEdgeAndScrollInsideIt) {
  Screen().Clear('#', 0x07);
  crt::Window(10, 5, 14, 6);  // 5 columns, 2 rows
  crt::SetTextAttr(0x1E);
  crt::ClrScr();
  crt::Write("abcdefg");
  EXPECT_EQ(RowText(5, 10, 14), "abcde");
  EXPECT_EQ(RowText(6, 10, 14), "fg   ");
  crt::WriteLn();
  crt::Write("xyz");  // past the bottom: the window scrolls up one line
  EXPECT_EQ(RowText(5, 10, 14), "fg   ");
  EXPECT_EQ(RowText(6, 10, 14), "xyz  ");
  EXPECT_EQ(Screen().Attr(6, 14), 0x1E);
  // Nothing outside the window changed.
  EXPECT_EQ(RowText(5, 9, 9), "#");
  EXPECT_EQ(RowText(7, 10, 14), "#####");
  EXPECT_EQ(crt::WhereX(), 4);
  EXPECT_EQ(crt::WhereY(), 2);
}

TEST_F(ConsoleTest, RefusesAWindowOffTheScreen) {
  crt::Window(2, 2, 10, 10);
  crt::Window(0, 1, 10, 10);
  crt::Window(1, 1, 81, 10);
  crt::Window(1, 1, 10, 26);
  crt::Window(5, 1, 4, 10);
  EXPECT_EQ(crt::GetWindow(), (crt::TextWindow{2, 2, 10, 10}));
}

TEST_F(ConsoleTest, ReadLnEchoesAndEditsWithBackspace) {
  host_.device.Type("abc\bd");
  host_.device.TypeExtended(key::kF1);
  host_.device.Type("\r");
  crt::GotoXY(1, 3);
  EXPECT_EQ(crt::ReadLn(), "abd");
  EXPECT_EQ(RowText(3, 1, 4), "abd ");
  EXPECT_EQ(crt::WhereY(), 4);
  EXPECT_EQ(crt::WhereX(), 1);
}

// An answer longer than its row wraps; Backspace goes back over the wrap to
// the end of the row above, so the echo always shows the line as it is.
TEST_F(ConsoleTest, ReadLnBackspaceCrossesAWrappedRow) {
  crt::Window(10, 5, 14, 7);  // 5 columns, 3 rows
  crt::ClrScr();
  host_.device.Type("abcdefg\b\b\bX\bYZ\r");
  EXPECT_EQ(crt::ReadLn(), "abcdYZ");
  EXPECT_EQ(RowText(5, 10, 14), "abcdY");
  EXPECT_EQ(RowText(6, 10, 14), "Z    ");
}

// While an answer is typed the terminal does its own selecting and
// pasting: mouse reporting is held off, and a report already on its way is
// no key.
TEST_F(ConsoleTest, ReadLnHoldsTheMouseOffAndPassesItsEventsOver) {
  host_.device.Type("a");
  host_.device.Click(1, 1);
  host_.device.Type("b\r");
  EXPECT_EQ(crt::ReadLn(), "ab");
  EXPECT_EQ(host_.device.mouse_holds, 1);
  EXPECT_EQ(host_.device.mouse_held, 0);
  EXPECT_EQ(host_.device.mouse_dropped, 1);
}

TEST_F(ConsoleTest, ReadLnKeepsAtMostMaxCharacters) {
  host_.device.Type("abcdef\r");
  EXPECT_EQ(crt::ReadLn(3), "abc");
}

TEST_F(ConsoleTest, ReadNumberPassesOverEmptyLinesAndAsksAgainOnNonsense) {
  host_.device.Type("\r  \rx12\r12x\r 42 \r");
  EXPECT_EQ(crt::ReadNumber(), 42);
  EXPECT_EQ(host_.device.Pending(), 0u);
}

TEST_F(ConsoleTest, ParseNumberTakesOnlyWholeNumbers) {
  struct Case {
    const char* text;
    std::optional<long> value;
  } cases[] = {{"0", 0},
               {"-7", -7},
               {"+7", 7},
               {" 9 ", 9},
               {"", std::nullopt},
               {"1.5", std::nullopt},
               {"--1", std::nullopt},
               {"99999999999999999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(crt::ParseNumber(c.text), c.value) << c.text;
}

TEST_F(ConsoleTest, ReadCharGivesCarriageReturnForAnEmptyLine) {
  host_.device.Type("\ryes\r");
  EXPECT_EQ(crt::ReadChar(), '\r');
  EXPECT_EQ(crt::ReadChar(), 'y');
}

TEST_F(ConsoleTest, ReadKeyWithNoKeysLeftThrowsInsteadOfHanging) {
  EXPECT_THROW(crt::ReadKey(), OutOfKeys);
}

// As DOS reads keys: 0, then the scan code, which KeyPressed announces; a
// scan code not yet read goes with the device it came from.
TEST_F(ConsoleTest, ReadKeyGivesAnExtendedKeyAsZeroThenItsScanCode) {
  host_.device.TypeExtended(key::kF1);
  host_.device.Type("k");
  EXPECT_EQ(crt::ReadKey(), 0);
  EXPECT_TRUE(crt::KeyPressed());
  EXPECT_EQ(crt::ReadKey(), key::kF1);
  EXPECT_EQ(crt::ReadKey(), 'k');
  EXPECT_FALSE(crt::KeyPressed());
  host_.device.TypeExtended(key::kUp);
  EXPECT_EQ(crt::ReadKey(), 0);
  {
    HeadlessHost other;
    other.device.Type("z");
    EXPECT_EQ(crt::ReadKey(), 'z');
  }
}

// Counts the timer's ticks.
struct TickCounter : TickSink {
  void Tick() override { ++ticks; }
  int ticks = 0;
};

TEST_F(ConsoleTest, KeyPressedAnswersWhileTheTimerTicks) {
  TickCounter counter;
  host::StartTicks(&counter);
  EXPECT_FALSE(crt::KeyPressed());
  crt::Delay(1000);
  EXPECT_EQ(counter.ticks, 18);  // 18.2 ticks a second
  host_.device.Type("k");
  EXPECT_TRUE(crt::KeyPressed());
  EXPECT_EQ(crt::ReadKey(), 'k');
  EXPECT_THROW(crt::ReadKey(), OutOfKeys);
  host::StopTicks();
}

// The host's parts go in together: a clock put in while the timer ticks
// leaves the ticks running, another device starts afresh without them.
TEST_F(ConsoleTest, AnotherClockKeepsTheTickAnotherDeviceEndsIt) {
  TickCounter counter;
  host::StartTicks(&counter);
  dos::FakeDosClock clock({1991, 3, 5, 2}, {9, 5, 7, 0});
  host_.UseClock(&clock);
  EXPECT_EQ(&dos::Clock(), &clock);
  EXPECT_TRUE(host::TicksRunning());
  crt::Delay(1000);
  EXPECT_EQ(counter.ticks, 18);
  HeadlessDevice other(host_.time);
  host_.UseDevice(other);
  EXPECT_FALSE(host::TicksRunning());
  host_.UseDevice(host_.device);
}

TEST_F(ConsoleTest, DelayPassesVirtualTime) {
  int64_t before = host_.time.now_ms;
  crt::Delay(700);
  EXPECT_EQ(host_.time.now_ms - before, 700);
}

}  // namespace
}  // namespace bwq
