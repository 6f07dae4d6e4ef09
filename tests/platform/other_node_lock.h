// A lock held by another node: a child process that locks bytes of a file
// with a classic POSIX record lock (as another program on the board would)
// and keeps it until the object goes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace bwq::testing {

class OtherNodeLock {
 public:
  // Returns once the child holds the lock (or has failed to take it).
  OtherNodeLock(const std::string& host_path, int64_t start, int64_t length,
                bool exclusive = true) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Only async-signal-safe calls from here on.
      close(ready[0]);
      close(release[1]);
      int fd = open(host_path.c_str(), exclusive ? O_RDWR : O_RDONLY);
      struct flock fl = {};
      fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = static_cast<off_t>(start);
      fl.l_len = static_cast<off_t>(length);
      char ok = (fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0) ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 'n';
    if (read(ready[0], &ok, 1) != 1) ok = 'n';
    close(ready[0]);
    held_ = ok == 'y';
  }
  ~OtherNodeLock() { Release(); }
  OtherNodeLock(const OtherNodeLock&) = delete;
  OtherNodeLock& operator=(const OtherNodeLock&) = delete;

  bool Held() const { return held_; }
  // Ends the child; its lock is gone when this returns.
  void Release() {
    if (pid_ <= 0) return;
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace bwq::testing
