// The programs under test run without CAP_SYS_TIME, so that no test can set
// the host's clock. Where that cannot be arranged (root that may not shrink
// the bounding set), no end-to-end test runs.
#include <gtest/gtest.h>
#include <linux/capability.h>

#include "tests/rig/pty_terminal.h"

namespace bwq {
namespace {

class ClockSafety : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!rig::CanWithholdCapability(CAP_SYS_TIME)) {
      GTEST_SKIP() << "root here may not take CAP_SYS_TIME from the programs under test";
    }
  }
};

const auto* const kClockSafety = ::testing::AddGlobalTestEnvironment(new ClockSafety);

}  // namespace
}  // namespace bwq
