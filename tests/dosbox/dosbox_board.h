// A board for the tests that run real DOS programs in the real DOSBox: in
// the test's directory, c/ and d/ are drives C and D, tmp/ is the TMPDIR of
// everything started (so that what a run leaves behind shows there), home/
// is HOME, and off/ lies on no drive. The DOS programs come from
// tests/fixtures/dos, assembled with nasm when the tests are built. Where
// DOSBox or the programs are missing, each test fails and says why.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/exec.h"
#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"
#include "tests/support/scratch.h"

namespace bwq::testing {

// DOSBox's start takes most of a second, more on a busy machine.
constexpr int kDosboxTimeoutMs = 60000;

class DosboxBoardTest : public ShellBoardTest {
 protected:
  DosboxBoardTest() : ShellBoardTest('C', "c") {}

  void SetUp() override {
    ShellBoardTest::SetUp();
    for (const char* d : {"d", "tmp", "home", "off"}) fs::create_directories(dir_ / d);
    if (dos::FindOnPath("dosbox").empty()) {
      FAIL() << "DOSBox is not installed (no dosbox along PATH); scripts/setup installs it";
    }
    if (!fs::exists(fs::path(BWQ_DOS_PROGRAMS_DIR) / "tailfile.com")) {
      FAIL() << "the DOS test programs were not assembled: nasm was missing when the build was "
                "configured; scripts/setup installs it";
    }
    const char* path = std::getenv("PATH");
    env_ = {{"BWQ_DRIVES", "C=" + C().string() + ";D=" + D().string()},
            {"TMPDIR", (dir_ / "tmp").string()},
            {"HOME", (dir_ / "home").string()},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"BWQ_DOSBOX_CONF", ""},
            {"PATH", std::string(BWQ_PROGRAM_DIR) + ":" + (path ? path : "/usr/bin:/bin")}};
  }

  fs::path C() const { return dir_ / "c"; }
  fs::path D() const { return dir_ / "d"; }

  // A DOS test program copied into a directory (made when missing), without
  // execute permission as a DOS program has it.
  static fs::path CopyProgram(std::string_view name, const fs::path& to) {
    fs::create_directories(to);
    fs::copy_file(fs::path(BWQ_DOS_PROGRAMS_DIR) / name, to / name,
                  fs::copy_options::overwrite_existing);
    return to / name;
  }

  // bwq-dosbox with the words given, started in cwd with the board's
  // environment and the changes given on top of it.
  rig::ProgramOptions Runner(const std::vector<std::string>& words, const fs::path& cwd,
                             const std::vector<std::pair<std::string, std::string>>& env = {}) {
    rig::ProgramOptions options = Program("bwq-dosbox");
    options.argv.insert(options.argv.end(), words.begin(), words.end());
    options.cwd = cwd.string();
    options.env = env_;
    for (const auto& change : env) {
      std::erase_if(options.env, [&](const auto& e) { return e.first == change.first; });
      options.env.push_back(change);
    }
    return options;
  }

  // What the runs left in their TMPDIR.
  std::vector<std::string> LeftInTmp() const {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_ / "tmp")) left.push_back(e.path().string());
    return left;
  }

  static bool WaitForFile(rig::PtyTerminal& term, const fs::path& file) {
    return term.WaitUntil([&] { return fs::exists(file); }, kDosboxTimeoutMs);
  }

  // The terminal shows nothing at all.
  static bool Blank(const rig::PtyTerminal& term) {
    for (int r = 1; r <= term.Rows(); ++r) {
      if (term.Row(r).find_first_not_of(' ') != std::string::npos) return false;
    }
    return true;
  }
};

}  // namespace bwq::testing
