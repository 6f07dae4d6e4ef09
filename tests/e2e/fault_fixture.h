// What the fault tests share: a board with both data files and the user's
// programs in it, and bytes that show where they went.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "tests/e2e/shell_board.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {

// Bytes that differ from their neighbours, so a lost or moved byte shows.
inline std::string PatternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

class FaultTest : public ShellBoardTest {
 protected:
  FaultTest() { env_ = {{"SHELL", "/bin/sh"}}; }
  void SetUp() override {
    ShellBoardTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* d : {"BBS", "WORK", "PROG"}) fs::create_directory(dir_ / d);
  }

  // Fifteen entries "A-item" to "O-item", each running PROG/<letter> (a
  // script written by the test) from B:\PROG.
  std::string MenuFile() const {
    std::string bytes;
    for (int i = 0; i < 15; ++i) {
      MenuItemRecord r = DefaultMenuItem();
      const char letter = static_cast<char>('a' + i);
      r.SetDisplayName(std::string(1, static_cast<char>('A' + i)) + "-item");
      r.SetFilePath("B:\\PROG");
      r.SetFileName(std::string(1, letter));
      bytes += RecordBytes(r);
    }
    return bytes;
  }
  static std::string ConfigFile(std::string_view menu_path) {
    ConfigRecord config = DefaultConfig();
    config.SetMenuPath(menu_path);
    config.SetBbsPath("B:\\BBS");
    config.SetWorkPath("B:\\WORK");
    return RecordBytes(config);
  }
  // Both data files in the test's directory, the shell's home being
  // menu_path.
  void WriteDataFiles(std::string_view menu_path = "B:\\") {
    WriteAll(dir_ / "BWQuen.Mnu", MenuFile());
    WriteAll(dir_ / "BWQuen.CFG", ConfigFile(menu_path));
  }
  // A user program: a shell script with the body given.
  void Script(char letter, std::string_view body) {
    WriteScript(dir_ / "PROG" / std::string(1, letter), body);
  }
};

}  // namespace bwq::testing
