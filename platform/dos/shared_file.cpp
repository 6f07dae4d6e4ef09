#include "platform/dos/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/paths.h"
#include "platform/host.h"

namespace bwq::dos {
namespace {

// How often a held lock is tried again while waiting.
constexpr int kRetryMs = 50;

#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK;
constexpr int kGetLock = F_GETLK;
#endif

struct flock Range(short type, int64_t start, int64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // open-file-description locks want 0 here
  return fl;
}

}  // namespace

SharedFile::~SharedFile() {
  if (fd_ >= 0) close(fd_);
}

int SharedFile::Open(std::string_view dos_name, bool writable) {
  if (fd_ >= 0) Close();
  Resolved r = ResolveExisting(dos_name);
  if (r.error != 0) return r.error;
  struct stat st;
  if (stat(r.host_path.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  // Root could write a read-only file; DOS would not.
  if (writable && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kAccessDenied;
  int fd;
  do {
    fd = open(r.host_path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FromErrno(errno);
  fd_ = fd;
  writable_ = writable;
  host_path_ = r.host_path;
  return kOk;
}

int SharedFile::Close() {
  if (fd_ < 0) return kFileNotOpen;
  int result = close(fd_);
  int err = errno;
  fd_ = -1;
  if (result != 0 && err != EINTR) return FromWriteErrno(err);
  return kOk;
}

int SharedFile::ReadAt(int64_t offset, uint8_t* buffer, std::size_t size, std::size_t& done) const {
  done = 0;
  if (fd_ < 0) return kFileNotOpen;
  while (done < size) {
    ssize_t n = pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return kOk;
}

int SharedFile::WriteAt(int64_t offset, const uint8_t* buffer, std::size_t size) {
  if (fd_ < 0) return kFileNotOpen;
  if (!writable_) return kAccessDenied;
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromWriteErrno(errno);
    }
    if (n == 0) return kDiskFull;
    done += static_cast<std::size_t>(n);
  }
  return kOk;
}

int SharedFile::Size(int64_t& size) const {
  if (fd_ < 0) return kFileNotOpen;
  struct stat st;
  if (fstat(fd_, &st) != 0) return FromErrno(errno);
  size = st.st_size;
  return kOk;
}

int SharedFile::Sync() {
  if (fd_ < 0) return kFileNotOpen;
  if (fsync(fd_) != 0 && errno != EINVAL) return FromWriteErrno(errno);
  return kOk;
}

int RangeLock::Acquire(const SharedFile& file, int64_t start, int64_t length, LockKind kind,
                       int wait_ms) {
  Release();
  if (!file.IsOpen()) return kFileNotOpen;
  // A file open for reading only takes no write lock; a read lock does to
  // keep writers out meanwhile.
  short type = kind == LockKind::kExclusive && file.Writable() ? F_WRLCK : F_RDLCK;
  const int64_t until = host::Time().NowMs() + std::max(0, wait_ms);
  for (;;) {
    struct flock fl = Range(type, start, length);
    if (fcntl(file.Fd(), kSetLock, &fl) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return FromErrno(errno);
    int64_t left = until - host::Time().NowMs();
    if (left <= 0) return kLockViolation;
    host::Delay(static_cast<int>(std::min<int64_t>(left, kRetryMs)));
  }
  fd_ = file.Fd();
  start_ = start;
  length_ = length;
  return kOk;
}

void RangeLock::Release() {
  if (fd_ < 0) return;
  struct flock fl = Range(F_UNLCK, start_, length_);
  fcntl(fd_, kSetLock, &fl);
  fd_ = -1;
}

bool RangeLocked(const SharedFile& file, int64_t start, int64_t length, LockKind kind) {
  if (!file.IsOpen()) return false;
  struct flock fl = Range(kind == LockKind::kExclusive ? F_WRLCK : F_RDLCK, start, length);
  if (fcntl(file.Fd(), kGetLock, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace bwq::dos
