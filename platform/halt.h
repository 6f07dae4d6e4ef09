// Ending a program: a normal end with an exit code, and the run-time error
// report of a fatal file or directory operation.
//
// Both unwind to the program's entry (RunProgram), which runs the exit
// procedures (the clock takes itself off there), gives the terminal back and
// only then prints the report, so it stays readable on the normal screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host.h"

namespace bwq {

struct ProgramEnd {
  ProgramEnd(int code_ = 0, std::string report_ = {}, std::string note_ = {})
      : code(code_), report(std::move(report_)), note(std::move(note_)) {}
  int code = 0;
  std::string report;  // printed after the terminal is given back; may be empty
  // Host (UTF-8) text printed on a line after the report; may be empty.
  std::string note;
};

[[noreturn]] void Halt(int code);
// "Runtime error <code> at <place>." and exit code <code>. The place names
// the operation and its file or directory, e.g. "ChDir c:\bw\work".
[[noreturn]] void RunError(int code, const std::string& place);
// The same, with one more line after the report when hint is not empty:
// what the user can do about the cause (host text, UTF-8).
[[noreturn]] void RunError(int code, const std::string& place, const std::string& hint);
std::string RunErrorReport(int code, const std::string& place);

// Exit procedures, run once at any end of the program, newest first.
// Registering under an owner already registered replaces its procedure.
void AddExitProc(const void* owner, std::function<void()> proc);
void RemoveExitProc(const void* owner);
void RunExitProcs();

// The program the shell runs in the foreground (its process id, which is
// also its process group when it has the terminal), or 0. An ending signal
// to the shell (SIGTERM, SIGHUP) is passed on to it, so the program does not
// outlive the shell. Safe to read from a signal handler.
void SetForegroundChild(int pid);
int ForegroundChild();

// The process group of a printing program that has not had the whole of
// its job yet, or 0. An ending signal ends that group before the shell's end
// closes the program's input, so that a job cut short is never printed as
// if it were whole. Safe to read from a signal handler.
void SetUnfinishedPrintJob(int pgid);
int UnfinishedPrintJob();
// Ends the unfinished print job's process group: SIGTERM, a moment to go
// (at most kEndPrintJobMs), then SIGKILL. Safe to call from a signal
// handler.
constexpr int kEndPrintJobMs = 300;
void EndUnfinishedPrintJob();

// A report (code page 437 text, lines apart by "\n") as the normal screen
// shows it: every byte as its glyph in UTF-8, so that no byte from a data
// file (ESC, BEL, ...) acts on the terminal.
std::string PrintableReport(std::string_view report);

// Runs body on the installed device: on a normal return or a ProgramEnd the
// exit procedures run, the device is shut down and the report (if any) is
// written to standard error as PrintableReport gives it, the note as
// VisibleUtf8 does. Gives the exit code.
int RunProgram(const std::function<void()>& body);

}  // namespace bwq
