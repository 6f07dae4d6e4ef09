// The printer channel: where printed text goes, as LPT1 did on the PC.
//
// The sysop chooses it in the settings file, section [printer], with one of
//   command = lp -d office      a program that gets the text on its standard
//                               input (taken apart into words like a command
//                               tail, never through a host shell)
//   device = /dev/usb/lp0       a device (or file) opened for writing, raw
//   file = /srv/bbs/print.txt   a file the text is appended to
// Without one, "lp" when it is on the PATH, else no printer.
//
// A command runs in a session of its own with its standard output thrown
// away: it never gets the terminal. Its standard error is read for the
// report of a failure.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace bwq::printer {

// LineSource and ListPrinter are declared with the host's parts (host.h).
struct PrintOutcome {
  long lines = 0;          // the lines the printer took whole
  bool cancelled = false;  // stopped with Esc
  std::string failure;     // why printing failed or never began; "" when not
};

struct Target {
  enum class Kind { kNone, kCommand, kDevice, kFile };
  Kind kind = Kind::kNone;
  std::vector<std::string> argv;  // kCommand: the words of the command
  std::string path;               // kDevice, kFile
  // A device gets the file's own bytes; a command or a file gets text
  // (UTF-8).
  bool Raw() const { return kind == Kind::kDevice; }
  // A job on a device or in a file ends with a form feed, so that jobs stand
  // apart as on the printer's paper; a command makes its own pages.
  bool EndsWithFormFeed() const { return kind == Kind::kDevice || kind == Kind::kFile; }
  // "lp -d office", "/dev/usb/lp0", ...: for "Printed N lines to ...".
  std::string Describe() const;
};

// Registers the section [printer] with the settings file.
void RegisterSettings();
// The printer chosen by the settings, else lp on the PATH, else none.
Target Configured();
// How to set one up, as lines to show when there is none.
std::vector<std::string> HowToSetUp();

// One print job: started on a target, written in pieces, finished or
// cancelled. Every failure is given as a plain reason ("" for none).
class Job {
 public:
  Job() = default;
  ~Job();  // cancels a job that is still open
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  std::string Start(const Target& target);
  // Gives the printer what it takes of bytes within wait_ms milliseconds
  // (0: only what fits at once); the bytes taken, or -1 on a failure
  // (then Failure() tells why).
  long Write(std::string_view bytes, int wait_ms);
  const std::string& Failure() const { return failure_; }
  // Ends the input and waits for a command to end; stop is asked every 50 ms
  // meanwhile and, when it says so, the command is stopped as by Cancel.
  // Gives "" or why printing failed (exit status N and the first line the
  // command wrote to standard error, ...).
  std::string Finish(const std::function<bool()>& stop = {});
  // Stops the job: a command that has not had the whole text is ended (its
  // process group) before its input is closed, so that it never prints the
  // part it has; one that has had it all gets a second to end by itself and
  // is then stopped. A file is given back the size it had before the job
  // (unless something else has written to it meanwhile).
  void Cancel();

 private:
  void ReadErrors();
  void CloseInput();
  int Reap(int ms);  // waits up to ms; the wait status, or -1 while running

  Target::Kind kind_ = Target::Kind::kNone;
  int out_ = -1;
  off_t file_start_ = 0;  // kFile: its size when the job began
  off_t file_written_ = 0;
  int err_ = -1;
  pid_t pid_ = -1;
  std::string first_error_line_;
  bool error_line_done_ = false;
  std::string failure_;
  std::string name_;
};

}  // namespace bwq::printer
