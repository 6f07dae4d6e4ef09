// Word from the system, at once, when a file changes: written to,
// truncated, removed, or its name given to another file (a log moved aside
// and begun afresh). On Linux by inotify, on the file and on its directory;
// elsewhere, or when the system has no watch left to give, nothing is
// watched and the caller looks at the file itself from time to time.
#pragma once

#include <string>

namespace bwq {

class FileWatch {
 public:
  FileWatch() = default;
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Begins to watch the file at host_path and its name; false when it
  // cannot be watched (then Fd() is -1).
  bool Watch(const std::string& host_path);
  // A descriptor that turns readable when something happened to the file
  // or its name; -1 when nothing is watched.
  int Fd() const { return fd_; }
  // Takes the news: true when the file or its name changed since the last
  // call. Watches from then on the file that the name leads to.
  bool TakeChanges();

 private:
  void Close();
  // Watches the file the name leads to now, instead of the one before.
  void FollowName();

  int fd_ = -1;
  bool kept_ = false;  // fd_ is the process's kept instance, lent to this watch
  int file_wd_ = -1;
  int dir_wd_ = -1;
  std::string path_;
  std::string base_;  // the name within its directory
};

}  // namespace bwq
