#include "platform/file_watch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace bwq {

#ifdef __linux__

namespace {

// Written to or truncated (both IN_MODIFY), its links or rights changed,
// removed or moved away.
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A file of the name made, moved in or out, or removed.
constexpr uint32_t kNameEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

// One instance of the process is kept open once made and lent to one watch
// at a time: closing an instance waits for the system to retire its marks
// (8 to 20 ms), which every return from a shown log would pay. A watch
// that ends removes its own marks instead and reads away what was queued.
int g_kept_fd = -1;
bool g_kept_lent = false;

// Reads away every event queued on fd.
void Drain(int fd) {
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
  }
}

}  // namespace

bool FileWatch::Watch(const std::string& host_path) {
  Close();
  if (!g_kept_lent) {
    if (g_kept_fd < 0) g_kept_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_kept_fd >= 0) {
      fd_ = g_kept_fd;
      kept_ = g_kept_lent = true;
    }
  }
  // A second watch while the kept one is lent has an instance of its own.
  if (fd_ < 0) fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  path_ = host_path;
  const std::size_t slash = path_.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
  base_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  file_wd_ = inotify_add_watch(fd_, path_.c_str(), kFileEvents);
  dir_wd_ = inotify_add_watch(fd_, dir.c_str(), kNameEvents | IN_ONLYDIR);
  // Without both, a rotation would go unseen: then the caller looks itself.
  if (file_wd_ < 0 || dir_wd_ < 0) {
    Close();
    return false;
  }
  return true;
}

bool FileWatch::TakeChanges() {
  if (fd_ < 0) return false;
  bool changed = false;
  bool name_moved = false;
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
  for (;;) {
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        changed = name_moved = true;
      } else if (e->wd == file_wd_) {
        changed = true;
        name_moved |= (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0;
      } else if (e->wd == dir_wd_ && e->len > 0 && base_ == e->name) {
        changed = name_moved = true;
      } else if (e->wd == dir_wd_ && (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF))) {
        changed = true;
      }
    }
  }
  if (name_moved) FollowName();
  return changed;
}

void FileWatch::FollowName() {
  const int wd = inotify_add_watch(fd_, path_.c_str(), kFileEvents);
  // While no file has the name, the one watched stays (what was read of it
  // still shows); the directory's watch tells when one comes.
  if (wd < 0 || wd == file_wd_) return;
  if (file_wd_ >= 0) inotify_rm_watch(fd_, file_wd_);
  file_wd_ = wd;
}

void FileWatch::Close() {
  if (kept_) {
    if (file_wd_ >= 0) inotify_rm_watch(fd_, file_wd_);
    if (dir_wd_ >= 0) inotify_rm_watch(fd_, dir_wd_);
    Drain(fd_);  // the removals' own events among them
    kept_ = g_kept_lent = false;
  } else if (fd_ >= 0) {
    close(fd_);
  }
  fd_ = file_wd_ = dir_wd_ = -1;
}

#else

bool FileWatch::Watch(const std::string&) {
  return false;
}
bool FileWatch::TakeChanges() {
  return false;
}
void FileWatch::FollowName() {}
void FileWatch::Close() {}

#endif

FileWatch::~FileWatch() {
  Close();
}

}  // namespace bwq
