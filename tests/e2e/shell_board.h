// A board of its own for the programs on the rig's terminal: a fresh
// temporary directory mapped as a DOS drive, the data files written into it,
// the programs started in it, and the wait for the shell's main screen.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/records.h"
#include "tests/rig/pty_terminal.h"
#include "tests/support/scratch.h"

namespace bwq::testing {

namespace fs = std::filesystem;

class ShellBoardTest : public ::testing::Test {
 protected:
  // The directory is drive `drive`; the programs start in its folder home
  // ("" for the directory itself), which is made with it.
  explicit ShellBoardTest(char drive = 'B', std::string home = "")
      : drive_(drive), home_(std::move(home)) {}

  // A test that makes more of the board calls this first and stops when it
  // failed (HasFatalFailure).
  void SetUp() override { fs::create_directories(Home()); }

  fs::path Home() const { return home_.empty() ? dir_ : dir_ / home_; }

  // One of the built programs, started in Home with the drive mapped and
  // the variables of env_ set.
  rig::ProgramOptions Program(std::string_view name = "bwquen35") const {
    rig::ProgramOptions options;
    options.argv = {std::string(BWQ_PROGRAM_DIR) + "/" + std::string(name)};
    options.cwd = Home().string();
    options.env = {{"BWQ_DRIVES", std::string(1, drive_) + "=" + dir_.string()}};
    options.env.insert(options.env.end(), env_.begin(), env_.end());
    return options;
  }

  // Waits for the shell's main screen: the clock line and the help line at
  // the bottom.
  static void WaitForMainScreen(rig::PtyTerminal& term) {
    ASSERT_TRUE(term.Started()) << term.Error();
    ASSERT_TRUE(term.WaitForText(" Menu Time:")) << term.Dump();
    ASSERT_TRUE(term.WaitForTextAt(25, 3, "Use <Arrow> keys")) << term.Dump();
  }

  // The clock's ten cells at column 42 of row 16 show a time.
  static bool ClockShown(const rig::PtyTerminal& term) {
    static const std::regex clock(R"([ 1][0-9]:[0-5][0-9]:[0-5][0-9][AP]M)");
    return std::regex_match(term.Text(16, 42, 10), clock);
  }

  // Opens "Run Your Prgs" from the main bar, the last entry of the menu
  // being "O-item": the screen is complete once the lowest cells it draws
  // (the prompt on row 23) are there, since a terminal update runs top down.
  static void OpenYourPrgs(rig::PtyTerminal& term) {
    term.Send("r");
    ASSERT_TRUE(term.WaitUntil([&] {
      return term.HasText("< Your Prgs >") && term.HasText("O-item") &&
             term.HasText(" ESC To Quit ") &&
             term.HasText("Menu of the Programs you want to Run From BWQuen");
    })) << term.Dump();
  }

  // The board of the tests of terminals: drive B holds the shell's files,
  // BBS and WORK, which the configuration names (B:\, B:\BBS, B:\WORK);
  // the fifteen menu items are the default ones.
  void WriteDriveBBoard() const {
    for (const char* d : {"BBS", "WORK"}) fs::create_directory(dir_ / d);
    WriteAll(dir_ / "Bwquen.Mnu", RecordBytes(DefaultMenuItem(), 15));
    ConfigRecord config = DefaultConfig();
    config.SetMenuPath("B:\\");
    config.SetBbsPath("B:\\BBS");
    config.SetWorkPath("B:\\WORK");
    WriteAll(dir_ / "BWQuen.CFG", RecordBytes(config));
  }

  // The board of the views' tests on drive C: the shell's files in C:\BW
  // (the home), the data files in C:\WORK, and BWQuen.ini as given.
  void WriteDriveCBoard(std::string_view ini) const {
    fs::create_directories(dir_ / "work");
    WriteAll(Home() / "BWQUEN.MNU", RecordBytes(DefaultMenuItem(), 15));
    ConfigRecord config = DefaultConfig();
    config.SetMenuPath("c:\\bw");
    config.SetWorkPath("c:\\work");
    WriteAll(Home() / "bwquen.cfg", RecordBytes(config));
    WriteAll(Home() / "BWQuen.ini", ini);
  }

  // The users file of that board (40-byte records, a name each) and its
  // layout in BWQuen.ini.
  void WriteUsers(std::initializer_list<const char*> names) const {
    WriteAll(dir_ / "BWQuen.ini",
             "[users]\nfile = USERS.BBS\nrecord = 40\nkey = Name\n"
             "field = Name, string, 0, 31\n");
    std::string users;
    for (const char* name : names) {
      std::string r(40, '\0');
      SetShortString(reinterpret_cast<uint8_t*>(r.data()), 0, 30, name);
      users += r;
    }
    WriteAll(dir_ / "WORK" / "USERS.BBS", users);
  }

  // Every row of the terminal's screen, top down.
  static std::vector<std::string> Rows(const rig::PtyTerminal& term) {
    std::vector<std::string> rows;
    for (int r = 1; r <= term.Rows(); ++r) rows.push_back(term.Row(r));
    return rows;
  }

  // A program for the shell to start: a shell script with the body given.
  static void WriteScript(const fs::path& path, std::string_view body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }

  ScratchDir scratch_{"bwq-e2e"};
  const fs::path dir_ = scratch_.path();
  std::vector<std::pair<std::string, std::string>> env_;

 private:
  char drive_;
  std::string home_;
};

}  // namespace bwq::testing
