// What the editors' end-to-end tests share: an editor started on the rig's
// terminal in the test's own directory, and the check of a clean end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/rig/pty_terminal.h"
#include "tests/support/editor_fixture.h"

namespace bwq::testing {

class EditorE2eTest : public EditorTest {
 protected:
  // One of the built editors ("quenmenu", "quencfg"), started in dir_.
  rig::ProgramOptions Editor(std::string_view name) const {
    rig::ProgramOptions options;
    options.argv = {std::string(BWQ_PROGRAM_DIR) + "/" + std::string(name)};
    options.cwd = dir_.string();
    return options;
  }

  // The editor ends with exit code 0 and gives the terminal back intact.
  static void ExpectCleanEnd(rig::PtyTerminal& term) {
    rig::ExitStatus status = term.WaitExit();
    ASSERT_TRUE(status.exited) << status.Describe();
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(term.TerminalProblems(), "");
  }
};

}  // namespace bwq::testing
