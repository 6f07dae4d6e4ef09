#include "screen/pause.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq {
namespace {

using testing::Attrs;
using testing::BoxIs;

// The key after the press waited for is the next one read, also when the
// press was an extended key of two bytes.
TEST(PauseTest, WaitForKeyPressTakesOneWholeKey) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended);
    HeadlessHost host;
    if (extended) {
      host.device.TypeExtended(key::kF1);
    } else {
      host.device.Type("a");
    }
    host.device.Type("x");
    WaitForKeyPress();
    EXPECT_EQ(crt::ReadKey(), 'x');
  }
}

class MessageTest : public ::testing::Test {
 protected:
  // A canvas of 40 columns at screen row 3, column 5, over dots in another
  // colour, so that what the message writes and where shows.
  Inside Canvas(int rows) {
    Screen().Clear('.', 0x07);
    host_.device.Type("k");
    return {3, 5, rows, 40};
  }
  HeadlessHost host_;
};

TEST_F(MessageTest, CentredLinesWrappedWithThePressLineUnder) {
  const Inside in = Canvas(8);
  ShowMessageAndWait(in, 0x1E, {"one two three four five six", "ab"}, {.width = 12});
  EXPECT_EQ(host_.device.Pending(), 0u);
  const std::string dots(40, '.');
  EXPECT_TRUE(BoxIs(3, 5, 44,
                    {dots, dots.substr(0, 16) + "one two" + dots.substr(0, 17),
                     dots.substr(0, 15) + "three four" + dots.substr(0, 15),
                     dots.substr(0, 16) + "five six" + dots.substr(0, 16),
                     dots.substr(0, 19) + "ab" + dots.substr(0, 19), dots,
                     "..." + std::string(kPressAnyKey) + "....", dots}));
  EXPECT_TRUE(BoxIs(9, 5, 44, {"..." + std::string(kPressAnyKey) + "...."},
                    {Attrs(0x07, 3) + Attrs(0x1E, 33) + Attrs(0x07, 4)}));
}

// Placed at a row and column; a message taller than the canvas loses its
// press line unless it is kept in view, on the last row, which it takes.
TEST_F(MessageTest, PlacedAndThePressLineKeptInView) {
  for (bool in_view : {false, true}) {
    SCOPED_TRACE(in_view);
    const Inside in = Canvas(4);
    ShowMessageAndWait(in, 0x1E, {"alpha beta gamma"},
                       {.row = 2, .col = 3, .width = 5, .press_line_in_view = in_view});
    const std::string dots(40, '.');
    const std::string last =
        in_view ? "  " + std::string(kPressAnyKey) + "     " : "..gamma" + dots.substr(0, 33);
    EXPECT_TRUE(
        BoxIs(3, 5, 44,
              {dots, "..alpha" + dots.substr(0, 33), "..beta" + dots.substr(0, 34), last, dots}));
  }
}

}  // namespace
}  // namespace bwq
