/*
 * Prints by feeding text to a command, a device or a file. The settings leave one choice,
 * Configured makes a Target of it, and a Job takes that through Start, Write as often as needed,
 * and Finish or Cancel. The first two record an error in failure_, and Finish then cancels the job
 * and reports it. For a command, out_ is the pipe to its input and err_ the one from its error
 * output, which is emptied during the waits so that the program cannot block on it.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/dos/command_tail.h"
#include "platform/dos/exec.h"
#include "platform/halt.h"
#include "platform/settings.h"

namespace bwq::printer {
namespace {

// At most one of the three is non-empty; TakePrinterKey keeps it so.
struct Chosen {
  std::string command;
  std::string device;
  std::string file;
};

Chosen& FromSettings() {
  // Made at first use, so it does not depend on the order in which static objects are built.
  static Chosen chosen;
  return chosen;
}

// Gives an empty string when the value was taken, else the complaint; a refused value changes
// nothing.
std::string TakePrinterKey(std::string_view key, std::string_view value) {
  Chosen& c = FromSettings();
  std::string* slot = key == "command"  ? &c.command
                      : key == "device" ? &c.device
                      : key == "file"   ? &c.file
                                        : nullptr;
  if (!slot) return "unknown key (command, device or file)";
  if (value.empty()) return "needs a value";
  if (key == "command" && dos::SplitCommandTail(value).empty()) return "names no program";
  if (key != "command" && value.front() != '/')
    return std::string("\"").append(value).append("\" is not an absolute path");
  // Counts the other keys that are set. With a command set, a device gives 1 - 0 = 1 and is
  // refused; a second command gives 1 - 1 = 0 and replaces the first.
  int set = !c.command.empty() + !c.device.empty() + !c.file.empty() - !slot->empty();
  if (set > 0) return "only one of command, device and file may be set";
  *slot = std::string(value);
  return {};
}

int64_t NowMs() {
  struct timespec ts;
  // Monotonic, so setting the system clock neither stretches nor cuts short a wait.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Writing into a pipe whose reader has gone must give EPIPE, not end the
// shell; the signal is ignored for the time of a write and any that fell due
// is taken back off.
class NoSigpipe {
 public:
  NoSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    // Remembers whether a SIGPIPE was pending already; the destructor must leave that one in
    // place.
    sigpending(&before_);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~NoSigpipe() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&before_, SIGPIPE)) {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGPIPE);
      struct timespec zero = {0, 0};
      // The zero timeout takes the signal without waiting. This has to come before the old mask
      // returns, or the signal would be delivered at that moment.
      sigtimedwait(&set, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t old_;
  sigset_t before_;
};

std::string Reason(int err) {
  if (err == ENOSPC) return "disk full";
  return std::strerror(err);
}

}  // namespace

std::string Target::Describe() const {
  switch (kind) {
    case Kind::kCommand: {
      std::string s;
      for (const std::string& w : argv) s += (s.empty() ? "" : " ") + w;
      return s;
    }
    case Kind::kDevice:
    case Kind::kFile:
      return path;
    case Kind::kNone:
      break;
  }
  return "no printer";
}

void RegisterSettings() {
  settings::RegisterSection({"printer", TakePrinterKey, [] { FromSettings() = {}; }});
}

// The order of the tests does not decide between settings, since one at most is set. The lp
// command is the fallback when there is none.
Target Configured() {
  const Chosen& c = FromSettings();
  Target t;
  if (!c.command.empty()) {
    t.kind = Target::Kind::kCommand;
    t.argv = dos::SplitCommandTail(c.command);
  } else if (!c.device.empty()) {
    t.kind = Target::Kind::kDevice;
    t.path = c.device;
  } else if (!c.file.empty()) {
    t.kind = Target::Kind::kFile;
    t.path = c.file;
  } else if (!dos::FindOnPath("lp").empty()) {
    t.kind = Target::Kind::kCommand;
    t.argv = {"lp"};
  }
  return t;
}

// The key names shown here have to match those TakePrinterKey accepts.
std::vector<std::string> HowToSetUp() {
  return {"No printer is set up, and there is no \"lp\" on the PATH.",
          "Name one in BWQuen.ini, section [printer], with one of:",
          // One width, so that centred they stand in columns.
          "  command = lp -d office    (a program that gets the text) ",
          "  device = /dev/usb/lp0     (a printer written to directly)",
          "  file = /srv/bbs/print.txt (a file the text is added to)  "};
}

// A job left by an early return or an exception is cancelled, not left half printed. After Finish
// there is nothing open and this does nothing.
Job::~Job() {
  if (out_ >= 0 || pid_ > 0) Cancel();
}

// Gives an empty string on success; otherwise the reason, kept in failure_ too.
std::string Job::Start(const Target& target) {
  kind_ = target.kind;
  name_ = target.Describe();
  failure_.clear();
  switch (target.kind) {
    case Target::Kind::kNone:
      return failure_ = "no printer is set up";
    case Target::Kind::kDevice: {
      // Without O_CREAT a missing device is an error rather than a new plain file. O_NONBLOCK
      // leaves the waiting to Write, which has a deadline.
      out_ = open(target.path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (out_ >= 0) return {};
      // A printer that is not plugged in has no device node at all.
      if (errno == ENOENT) return failure_ = target.path + " does not exist";
      return failure_ = target.path + " is not writable: " + Reason(errno);
    }
    case Target::Kind::kFile: {
      out_ = open(target.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
      if (out_ >= 0) {
        struct stat st {};
        // Where this job begins, for Cancel to cut back to; -1 means unknown, and Cancel then
        // leaves the file as it is.
        file_start_ = fstat(out_, &st) == 0 ? st.st_size : -1;
        file_written_ = 0;
        return {};
      }
      if (errno == ENOENT)
        return failure_ = target.path + " cannot be made: its folder does not exist";
      return failure_ = target.path + " cannot be written: " + Reason(errno);
    }
    case Target::Kind::kCommand:
      break;
  }
  if (target.argv.empty()) return failure_ = "the printer command names no program";
  std::string program = dos::FindOnPath(target.argv[0]);
  if (program.empty()) return failure_ = "\"" + target.argv[0] + "\" not found";
  int in[2], err[2];
  // Close-on-exec keeps other programs from inheriting the write end, which would hold the
  // printing program's input open after CloseInput.
  if (pipe2(in, O_CLOEXEC) != 0) return failure_ = Reason(errno);
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return failure_ = Reason(errno);
  }
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  dos::ChildStart start;
  start.argv = target.argv;
  start.argv[0] = program;
  start.in = in[0];
  // What the program prints on its standard output is thrown away; without /dev/null it joins the
  // error output.
  start.out = null >= 0 ? null : err[1];
  start.err = err[1];
  // A session of its own: the printing program has no controlling
  // terminal, and its own process group is ended as one if the shell ends
  // before the job is whole.
  start.own_session = true;
  start.born = [](int child) { SetUnfinishedPrintJob(child); };
  int child_error = 0;
  const int pid = dos::StartChild(start, child_error);
  // The child's ends must be closed here: while this process held them, a dead reader would give
  // no EPIPE and err_ would not come to its end.
  close(in[0]);
  close(err[1]);
  if (null >= 0) close(null);
  if (pid < 0) {
    close(in[1]);
    close(err[0]);
    return failure_ = Reason(child_error);
  }
  pid_ = pid;
  out_ = in[1];
  err_ = err[0];
  // Each end of a pipe has its own flags, so the child's ends still block as programs expect.
  fcntl(out_, F_SETFL, O_NONBLOCK);
  fcntl(err_, F_SETFL, O_NONBLOCK);
  // A valid pid together with an error still leaves a child to collect, so it is reaped before the
  // failure is returned.
  if (child_error != 0) {
    CloseInput();
    Reap(-1);
    return failure_ = "\"" + target.argv[0] + "\" cannot be started: " + Reason(child_error);
  }
  return {};
}

// Reads what is there without waiting and keeps the first non-empty line, up to 200 bytes. The
// rest is read and dropped, so that the pipe does not fill up.
void Job::ReadErrors() {
  if (err_ < 0) return;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(err_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // 0 is the end of the output; an error such as EAGAIN leaves err_ open for the next call.
      if (got == 0) {
        close(err_);
        err_ = -1;
      }
      return;
    }
    for (ssize_t i = 0; i < got && !error_line_done_; ++i) {
      if (buffer[i] == '\n' || buffer[i] == '\r') {
        // Empty lines do not count: "\n\nno paper\n" gives "no paper".
        error_line_done_ = !first_error_line_.empty();
      } else if (first_error_line_.size() < 200) {
        first_error_line_ += buffer[i];
      }
    }
  }
}

// Gives the number of bytes taken, which is less than asked when the time runs out, so the caller
// has to offer the rest again; -1 is a failure.
long Job::Write(std::string_view bytes, int wait_ms) {
  if (out_ < 0) {
    if (failure_.empty()) failure_ = "the printer is not open";
    return -1;
  }
  NoSigpipe guard;
  int64_t deadline = NowMs() + wait_ms;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ReadErrors();
    ssize_t put = write(out_, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      // Cancel compares this count with the size of the file.
      file_written_ += put;
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN) {
      int e = errno;
      if (e == EPIPE) {
        failure_ = "the printer command stopped taking the text";
      } else {
        failure_ = (kind_ == Target::Kind::kDevice ? name_ + " is not writable: " : "") + Reason(e);
      }
      return -1;
    }
    // Reached only when nothing was taken, so even with a wait of 0 one write is tried.
    int64_t left = deadline - NowMs();
    if (left <= 0) break;
    // The error output is watched too: a program stuck writing there would not read its input
    // until ReadErrors empties the pipe.
    struct pollfd fds[2] = {{out_, POLLOUT, 0}, {err_, POLLIN, 0}};
    poll(fds, err_ >= 0 ? 2 : 1, static_cast<int>(left));
  }
  return static_cast<long>(done);
}

void Job::CloseInput() {
  if (out_ >= 0) {
    close(out_);
    out_ = -1;
  }
}

// Gives the wait status once the child has ended, -1 when it still runs after ms milliseconds, and
// 0 when there is no child to wait for. A negative ms waits without a limit.
int Job::Reap(int ms) {
  if (pid_ <= 0) return 0;
  int64_t deadline = NowMs() + ms;
  for (;;) {
    ReadErrors();
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno != EINTR)) {
      bool ended = r == pid_;
      if (UnfinishedPrintJob() == pid_) SetUnfinishedPrintJob(0);
      pid_ = -1;
      // Once more after the end, for a message written just before it.
      ReadErrors();
      if (err_ >= 0) {
        close(err_);
        err_ = -1;
      }
      return ended ? status : 0;
    }
    // The end of the child does not itself wake poll, so waitpid is asked again at least every 50
    // ms or so: 120 ms are waited as 50, 50 and 20.
    int64_t left = ms < 0 ? 50 : deadline - NowMs();
    if (left <= 0) return -1;
    struct pollfd fd = {err_, POLLIN, 0};
    poll(&fd, err_ >= 0 ? 1 : 0, static_cast<int>(std::min<int64_t>(left, 50)));
  }
}

std::string Job::Finish(const std::function<bool()>& stop) {
  if (!failure_.empty()) {
    Cancel();
    return failure_;
  }
  if (kind_ != Target::Kind::kCommand) {
    int e = 0;
    // A write error the system has held back shows up here. EINVAL means that the target cannot be
    // synced, which is no failure.
    if (out_ >= 0 && kind_ == Target::Kind::kFile && fsync(out_) != 0 && errno != EINVAL) e = errno;
    if (out_ >= 0 && close(out_) != 0 && e == 0) e = errno;
    // Set even after an error, so that the destructor does not cancel the job and cut the file.
    out_ = -1;
    if (e != 0) return failure_ = Reason(e);
    return {};
  }
  // The whole text is given: from here on the job is the printer's, and
  // it is no longer ended with the shell.
  SetUnfinishedPrintJob(0);
  CloseInput();
  int status = -1;
  // Short waits, so that stop is asked about twenty times a second while the program works.
  while ((status = Reap(50)) < 0) {
    if (stop && stop()) {
      Cancel();
      return failure_ = "cancelled";
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  std::string why = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                        : "exit status " + std::to_string(WEXITSTATUS(status));
  // The program's own words are added, as in "exit status 1: no paper".
  if (!first_error_line_.empty()) why += ": " + first_error_line_;
  return failure_ = why;
}

void Job::Cancel() {
  if (kind_ == Target::Kind::kFile && out_ >= 0 && file_start_ >= 0) {
    // The part of a job is taken back out of the file, so that the file
    // never holds it as if it were a whole job.
    struct stat st {};
    // Cuts only when the size shows nothing but this job's text: from 1000 with 300 written, 1300
    // is cut back to 1000, while 1350 means something else was added and stays.
    if (fstat(out_, &st) == 0 && st.st_size == file_start_ + file_written_) {
      int ignored = ftruncate(out_, file_start_);  // else the part stays
      (void)ignored;
    }
  }
  // A command whose input is not complete is ended before its input is
  // closed: seeing the end of its input, it would print the part it has as
  // a whole job. One that has had it all gets a second to end by itself.
  if (pid_ > 0 && out_ >= 0) {
    // The negative number reaches the whole process group, which the child leads because it was
    // started in its own session.
    kill(-pid_, SIGTERM);
  } else if (pid_ > 0 && Reap(1000) < 0) {
    kill(-pid_, SIGTERM);
  }
  if (pid_ > 0 && Reap(1000) < 0) {
    // SIGKILL cannot be caught or ignored, so the wait without a limit that follows can count on
    // an end.
    kill(-pid_, SIGKILL);
    Reap(-1);
  }
  CloseInput();
  if (err_ >= 0) {
    close(err_);
    err_ = -1;
  }
}

}  // namespace bwq::printer
