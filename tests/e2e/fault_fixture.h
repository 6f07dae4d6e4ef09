// What the fault tests share: a directory of their own with both data files
// in it, the programs started there on the rig's terminal, and the bytes of
// a file read back whole.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "tests/rig/pty_terminal.h"

namespace bwq::testing {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that differ from their neighbours, so a lost or moved byte shows.
inline std::string PatternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

template <class Record>
std::string RecordBytes(const Record& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "bwq-e2e-fault-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* d : {"BBS", "WORK", "PROG"}) fs::create_directory(dir_ / d);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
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
    const fs::path path = dir_ / "PROG" / std::string(1, letter);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }

  rig::ProgramOptions Program(std::string_view name) const {
    rig::ProgramOptions options;
    options.argv = {std::string(BWQ_PROGRAM_DIR) + "/" + std::string(name)};
    options.cwd = dir_.string();
    options.env = {{"BWQ_DRIVES", "B=" + dir_.string()}, {"SHELL", "/bin/sh"}};
    return options;
  }

  // Starts the shell and waits for its main screen.
  static void WaitForMainScreen(rig::PtyTerminal& term) {
    ASSERT_TRUE(term.Started()) << term.Error();
    ASSERT_TRUE(term.WaitForText(" Menu Time:")) << term.Dump();
    ASSERT_TRUE(term.WaitForTextAt(25, 3, "Use <Arrow> keys")) << term.Dump();
  }
  // Opens "Run Your Prgs" from the main bar.
  static void OpenYourPrgs(rig::PtyTerminal& term) {
    term.Send("r");
    ASSERT_TRUE(term.WaitUntil([&] {
      return term.HasText("< Your Prgs >") && term.HasText("O-item") &&
             term.HasText(" ESC To Quit ");
    })) << term.Dump();
  }
  static std::vector<std::string> Rows(const rig::PtyTerminal& term) {
    std::vector<std::string> rows;
    for (int r = 1; r <= term.Rows(); ++r) rows.push_back(term.Row(r));
    return rows;
  }

  fs::path dir_;
};

}  // namespace bwq::testing
