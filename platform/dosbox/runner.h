// bwq-dosbox: one DOS program run in DOSBox, for BWQ_DOS_RUNNER.
//
// DOSBox gets a configuration of the runner's own that mounts every drive
// of BWQ_DRIVES and the runner's work directory (on a free letter of its
// own), and a batch file there that changes to the DOS directory of the
// host's current directory, runs the program with its command tail, and
// writes the exit code (found through IF ERRORLEVEL) into the work
// directory before DOSBox ends. Everything here only plans the run: the
// program (main.cpp) writes the files, starts DOSBox and reads the code.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bwq::dosbox {

// The runner's own exit statuses, beside the program's 0 to 255: nothing
// started (a usage mistake, a directory on no drive, a name DOS cannot
// have, a tail DOS cannot take, a missing BWQ_DOSBOX_CONF file); and DOSBox
// not found, not started, or ended before the program did.
inline constexpr int kRunnerFailed = 125;
inline constexpr int kDosboxFailed = 127;

// The names of the files in the work directory.
inline constexpr const char* kConfigName = "dosbox.conf";
inline constexpr const char* kBatchName = "RUN.BAT";
inline constexpr const char* kExitCodeName = "RC";
inline constexpr const char* kLogName = "dosbox.log";

struct Request {
  std::string program;             // host path of the .COM, .EXE or .BAT file
  std::vector<std::string> words;  // its command tail's words, UTF-8
  std::string cwd;                 // the host's current directory
  std::string work_dir;            // the runner's own directory, mounted too
  bool headless = true;            // no display: no window and no sound
};

struct Plan {
  std::string error;   // why the run cannot start; empty when it can
  std::string config;  // the DOSBox configuration file
  std::string batch;   // the batch file, code page 437 with CR LF
  std::string start;   // the DOS command that runs the batch file
};

Plan MakePlan(const Request& request);

// The words as a DOS command tail in code page 437, each after one blank
// and in double quotes when it is empty or holds a blank or one of
// < > | (which would redirect). Nothing, with the reason in error, for a
// word with a character code page 437 lacks, a control character or a
// double quote, or a tail longer than DOS's 126 characters.
std::optional<std::string> DosTail(const std::vector<std::string>& words, std::string& error);

// The DOS path ("C:\BW\WORK") of an absolute host path without symbolic
// links, on the drive of BWQ_DRIVES whose root holds it (the longest root
// when several do). Nothing, with the reason in error, when no drive holds
// it or one of its names is no DOS name (DOSBox shows a host name as DOS's
// only when it has up to eight characters, a dot and up to three, all of
// them ASCII letters, digits or !#$%&'()-@^_`{}~).
std::optional<std::string> DosPathOf(const std::string& host_path, std::string& error);

// The exit code the batch file left in the work directory, if it got there.
std::optional<int> ReadExitCode(const std::string& work_dir);

}  // namespace bwq::dosbox
