// Starting a program as DOS's program-execution service does: the shell
// waits for it and gets its screen back afterwards.
//
// A program runs in the current directory with its command tail taken apart
// into words (command_tail.h) and handed over as separate arguments; no host
// shell ever sees the tail. For the run the terminal is handed back to the
// normal screen, the shell ignores Ctrl-C and Ctrl-\ (they belong to the
// child), and the child is the terminal's foreground process group; the
// shell's screen is repainted from its unchanged screen memory afterwards.
// The child's standard input, output and error are the terminal (/dev/tty),
// whatever the shell's own are, and the words of the tail reach it in UTF-8.
// Its environment is the shell's, with BWQ_DRIVES set to the drive mapping
// in effect.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bwq::dos {

struct ExecOptions {
  // After the program has ended, and while the terminal is still handed
  // over, pause_line appears below its output and one key press is awaited.
  // A display that cannot show it then, and a run that started nothing, get
  // the line in the screen memory at the console cursor in the current text
  // colours instead.
  bool pause_after = false;
  std::string pause_line;
  // Start the file through the host's command interpreter, with the file and
  // the words of the tail as its arguments (a name ending in ".bat" always
  // is).
  bool batch = false;
};

// Runs program with the command tail in the current directory: the terminal
// is handed over for the run and taken back (and repainted) afterwards. A
// program that cannot be started ends the run at once, unreported. Gives the
// program's exit code (128 + the signal number when a signal ended it), or -1
// when nothing ran; callers of the shell do not look at it.
int Exec(std::string_view program, std::string_view tail);
int ExecWith(std::string_view program, std::string_view tail, const ExecOptions& options);

// How a program name is found (program in the current directory unless it
// has a directory part):
// - a name with a directory part (\, / or a drive letter) is taken as it is
//   through the path layer; a bare name is looked up in the current
//   directory; both match without regard to case;
// - a name ending in ".exe" or ".com" also finds a host executable of the
//   same name without the ending;
// - "Quenmenu.exe" and "Quencfg.exe" are also found next to the running
//   executable (the shell's companions);
// - a file that the host cannot execute (a DOS program with the "MZ"
//   signature, or a file without execute permission) runs through the
//   command in BWQ_DOS_RUNNER with its host path and the words of the tail,
//   and does not run at all without it;
// - a batch file (a name ending in ".bat", or any file with batch set) runs
//   through the host's command interpreter, but a DOS batch file (a ".bat"
//   whose first line does not start with "#!") goes to BWQ_DOS_RUNNER
//   instead while that is set;
// - the host's command interpreter given "/C" and a ".bat" file runs that
//   file of the current directory; "/C" and another command runs that
//   command as a program.
// The arguments the run would start (argv[0] the host path), empty when
// nothing can run. Looks at the file system only.
std::vector<std::string> PlanLaunch(std::string_view program, std::string_view tail, bool batch);

// The host executable a command word names: a path with a slash as it is,
// a bare word along the host's PATH; empty when the host cannot run it.
std::string FindOnPath(const std::string& command);

// The host's command interpreter: $SHELL when it names an executable file,
// else /bin/sh when there is one, else empty.
std::string HostCommandInterpreter();

// The host's directory of the running executable (for finding companions).
std::string OwnExecutableDir();

// How a program is started: every program this one starts (the launcher's,
// the printer's, the DOS runner's) starts through StartChild.
struct ChildStart {
  std::vector<std::string> argv;  // argv[0] the host path
  // The environment (the process's own when empty).
  std::vector<std::string> env;
  // Descriptors that become the child's standard input, output and error
  // (-1: the one this process has).
  int in = -1, out = -1, err = -1;
  // A session of its own, without a controlling terminal.
  bool own_session = false;
  // Not -1: the terminal whose foreground the child takes, in a process
  // group of its own.
  int foreground_tty = -1;
  // Told the process id as soon as the child is there, before it runs the
  // program (for what ends it with this program).
  std::function<void(int pid)> born;
};
// Starts the child: every signal gets its default action back and none is
// blocked. The process id, or -1 when none could be made; start_error is
// the errno of a program that could not be started (the child then ends
// with 127, to be waited for as any) or 0.
int StartChild(const ChildStart& start, int& start_error);

// The pause of ExecOptions on the screen: pause_line written at the console
// cursor in the current text colours, then one key press, consumed.
void PauseForKey(std::string_view pause_line);

// Stands in for finding and starting the child (the hand-over and the pause
// stay as they are), installed as HostParts::start_program (host.h): gives
// the exit code, or -1 for nothing run.
using ExecHook =
    std::function<int(std::string_view program, std::string_view tail, const ExecOptions& options)>;

}  // namespace bwq::dos
