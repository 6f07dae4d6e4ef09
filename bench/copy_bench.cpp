// Throughput of CopyFile on a file in the page cache, against `cp` and a
// plain loop of 16384-byte read and write calls on the same file.
//
//   copy_bench [--mib N] [--rounds R]   (default 1024 MiB, 3 rounds; best
//                                         round of each counts)
//
// Works in a temporary directory under the system's, removed at the end.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/copy_file.h"

namespace fs = std::filesystem;

namespace {

// Times one run on the steady clock, which adjustments to the system's time do not move. A run
// that reports false ends the whole program with status 1, so any figure handed back belongs to a
// copy that reported success.
double Seconds(const std::function<bool()>& run) {
  auto start = std::chrono::steady_clock::now();
  if (!run()) {
    std::fprintf(stderr, "copy failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// True only when reading reached the end of the file, each write took its whole block and the
// target closed without error. A short write counts as a failure and is not continued.
bool PlainLoop(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  bool ok = in >= 0 && out >= 0;
  std::vector<char> buffer(bwq::shell::kCopyBlockSize);
  while (ok) {
    ssize_t got = ::read(in, buffer.data(), buffer.size());
    // Zero is the end of the file, a negative value an error. A 1 MiB source takes 64 full reads
    // of 16384 bytes, and the 65th returns 0 and ends the loop with ok still true.
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = ::write(out, buffer.data(), static_cast<std::size_t>(got)) == got;
  }
  if (in >= 0) ::close(in);
  // An error in writing may be reported only at close, so the result counts for the target but not
  // for the source.
  if (out >= 0 && ::close(out) != 0) ok = false;
  return ok;
}

// The time taken for this one includes fork, exec and the wait. A failed fork gives -1 and fails
// the test on pid; a failed exec comes back as exit status 127 and fails the last one.
bool Cp(const std::string& from, const std::string& to) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp("cp", "cp", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool WithCopyFile(const std::string& from, const std::string& to) {
  // Starts at a failure value, so success has to be written by CopyFile as 0.
  uint16_t result = 1;
  bwq::shell::CopyFile(from, to, result, false);
  return result == 0;
}

}  // namespace

int main(int argc, char** argv) {
  long mib = 1024;
  int rounds = 3;
  // Options are taken in pairs: a last argument without a value is ignored, and so is an unknown
  // pair. Text that is no number becomes 0 and is caught by the check below.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mib") == 0) mib = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  if (mib <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: copy_bench [--mib N] [--rounds R]\n");
    return 2;
  }

  // mkdtemp writes the final name over the X's, so the string must be writable and afterwards
  // names the directory.
  std::string tmpl = (fs::temp_directory_path() / "bwq-copy-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  fs::path dir = tmpl;
  std::string src = (dir / "source.dat").string();
  std::string dst = (dir / "dest.dat").string();

  {
    std::vector<char> chunk(1 << 20);
    // The bytes run 7, 138, 13 and so on, and repeat after 256 because 131 is odd.
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + 7);
    FILE* f = std::fopen(src.c_str(), "wb");
    for (long i = 0; f && i < mib; ++i) std::fwrite(chunk.data(), 1, chunk.size(), f);
    if (!f || std::fclose(f) != 0) {
      std::fprintf(stderr, "cannot write the source file\n");
      fs::remove_all(dir);
      return 1;
    }
  }
  // Once through to have the source in the page cache.
  PlainLoop(src, dst);
  // With the target gone, each timed copy creates a new file and does not spend time truncating
  // the last one.
  fs::remove(dst);

  double best_copy = 1e30, best_plain = 1e30, best_cp = 1e30;
  for (int r = 0; r < rounds; ++r) {
    best_copy = std::min(best_copy, Seconds([&] { return WithCopyFile(src, dst); }));
    fs::remove(dst);
    best_plain = std::min(best_plain, Seconds([&] { return PlainLoop(src, dst); }));
    fs::remove(dst);
    best_cp = std::min(best_cp, Seconds([&] { return Cp(src, dst); }));
    fs::remove(dst);
  }
  fs::remove_all(dir);

  auto rate = [&](double s) { return static_cast<double>(mib) / s; };
  std::printf("file %ld MiB, best of %d rounds\n", mib, rounds);
  std::printf("  CopyFile    %8.3f s  %8.1f MiB/s\n", best_copy, rate(best_copy));
  std::printf("  plain loop  %8.3f s  %8.1f MiB/s\n", best_plain, rate(best_plain));
  std::printf("  cp          %8.3f s  %8.1f MiB/s\n", best_cp, rate(best_cp));
  std::printf("CopyFile time / plain loop time: %.3f\n", best_copy / best_plain);
  std::printf("CopyFile time / cp time:         %.3f\n", best_copy / best_cp);
  return 0;
}
