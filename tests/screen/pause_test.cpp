#include "screen/pause.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"

namespace bwq {
namespace {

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

}  // namespace
}  // namespace bwq
