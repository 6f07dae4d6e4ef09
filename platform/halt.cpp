/*
 * Ends a program by throwing ProgramEnd up to RunProgram, which runs the registered exit
 * procedures, shuts the device down and then prints the report. The exit procedures sit in one
 * list shared by the process. Two process ids are kept apart from that in signal-safe variables,
 * so that a handler can pass a signal on or stop a print job.
 */
#include "platform/halt.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace bwq {

namespace {
// Being local to the function, the list is made at its first use, so registering works even while
// other static objects are still being set up.
std::vector<std::pair<const void*, std::function<void()>>>& ExitProcs() {
  static std::vector<std::pair<const void*, std::function<void()>>> procs;
  return procs;
}
// volatile sig_atomic_t lets a signal handler read a whole value while normal code sets it.
volatile std::sig_atomic_t g_foreground_child = 0;
volatile std::sig_atomic_t g_print_job = 0;

}  // namespace

std::string PrintableReport(std::string_view report) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = report.find('\n', start);
    // Lines are converted one at a time because the newline itself must stay a newline and not
    // become a glyph. With no further newline, npos as the length takes the rest.
    out += Cp437ToUtf8(report.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

void SetForegroundChild(int pid) {
  g_foreground_child = pid;
}
int ForegroundChild() {
  return g_foreground_child;
}

void SetUnfinishedPrintJob(int pgid) {
  g_print_job = pgid;
}
int UnfinishedPrintJob() {
  return g_print_job;
}

void EndUnfinishedPrintJob() {
  const pid_t group = g_print_job;
  // kill with 0 would signal the caller's own process group.
  if (group <= 0) return;
  // Cleared before any signal goes out, so a second call finds nothing to do.
  g_print_job = 0;
  kill(-group, SIGTERM);
  // The group's leader is our child: once it has gone, the rest of the
  // group (had it any) is ended without waiting.
  for (int waited = 0; waited < kEndPrintJobMs; waited += 10) {
    int status = 0;
    pid_t r = waitpid(group, &status, WNOHANG);
    // 0 means the leader is still running, and an interrupted call is tried again. Other errors,
    // such as no such child, end the wait.
    if (r == group || (r < 0 && errno != EINTR)) break;
    struct timespec step = {0, 10 * 1000 * 1000};
    nanosleep(&step, nullptr);
  }
  kill(-group, SIGKILL);
}

void Halt(int code) {
  throw ProgramEnd{code, {}};
}

std::string RunErrorReport(int code, const std::string& place) {
  return "Runtime error " + std::to_string(code) + " at " + place + ".";
}

void RunError(int code, const std::string& place) {
  throw ProgramEnd{code, RunErrorReport(code, place)};
}

void RunError(int code, const std::string& place, const std::string& hint) {
  throw ProgramEnd{code, RunErrorReport(code, place), hint};
}

void AddExitProc(const void* owner, std::function<void()> proc) {
  for (auto& entry : ExitProcs()) {
    if (entry.first == owner) {
      // A replaced procedure keeps its old place: after adding A, B and A again, B still runs
      // first.
      entry.second = std::move(proc);
      return;
    }
  }
  ExitProcs().emplace_back(owner, std::move(proc));
}

void RemoveExitProc(const void* owner) {
  auto& procs = ExitProcs();
  for (auto it = procs.begin(); it != procs.end(); ++it) {
    if (it->first == owner) {
      procs.erase(it);
      return;
    }
  }
}

void RunExitProcs() {
  auto& procs = ExitProcs();
  while (!procs.empty()) {
    // Taken off the list before it is called, so a procedure that throws is not run twice, and one
    // that adds another has it run by this same loop.
    auto proc = std::move(procs.back().second);
    procs.pop_back();
    if (proc) proc();
  }
}

int RunProgram(const std::function<void()>& body) {
  // Holds code 0 and no report unless body throws a ProgramEnd. One thrown by an exit procedure
  // does not replace it. Exceptions of other types are not caught here.
  ProgramEnd end;
  try {
    body();
  } catch (const ProgramEnd& e) {
    end = e;
  }
  try {
    RunExitProcs();
  } catch (const ProgramEnd&) {
  }
  host::Flush();
  host::CurrentDevice().Shutdown();
  if (!end.report.empty()) {
    std::fprintf(stderr, "%s\n", PrintableReport(end.report).c_str());
  }
  if (!end.note.empty()) std::fprintf(stderr, "%s\n", VisibleUtf8(end.note).c_str());
  std::fflush(stderr);
  return end.code;
}

}  // namespace bwq
