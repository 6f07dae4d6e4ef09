/*
 * Takes, waits for and drops locks on byte ranges of open files through fcntl. Both Acquire forms
 * reduce their file to a descriptor and a byte range and pass it to Take, which either sleeps in
 * the system or polls. Only a successful Take records the range, and Release undoes exactly that
 * range, so the descriptor must stay open until then. RangeLocked asks without taking anything.
 */
#include "platform/dos/locks.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"
#include "platform/dos/shared_file.h"
#include "platform/host.h"

namespace bwq::dos {
namespace {

// How often a held lock is tried again during a bounded wait.
constexpr int kRetryMs = 50;

#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kSetLockWait = F_OFD_SETLKW;
constexpr int kGetLock = F_OFD_GETLK;
#else
// Classic locks belong to the process, so here two openings within one process do not conflict.
constexpr int kSetLock = F_SETLK;
constexpr int kSetLockWait = F_SETLKW;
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

int RangeLock::Acquire(const SharedFile& file, int64_t start, int64_t length, LockKind kind,
                       int wait_ms, const LockWaitHook& waiting) {
  return Take(file.Fd(), file.Writable(), start, length, kind, wait_ms, waiting);
}

// Record 3 of 128-byte records locks bytes 384 to 511.
int RangeLock::Acquire(const RecordFile& file, long p, int wait_ms, const LockWaitHook& waiting) {
  const auto size = static_cast<int64_t>(file.RecordSize());
  return Take(file.Fd(), true, static_cast<int64_t>(p) * size, size, LockKind::kExclusive, wait_ms,
              waiting);
}

int RangeLock::Take(int fd, bool writable, int64_t start, int64_t length, LockKind kind,
                    int wait_ms, const LockWaitHook& waiting) {
  // One object holds one range, so the earlier lock is gone even when this attempt fails.
  Release();
  if (fd < 0) return kFileNotOpen;
  // A file open for reading only takes no write lock; a read lock does to
  // keep writers out meanwhile.
  const short type = kind == LockKind::kExclusive && writable ? F_WRLCK : F_RDLCK;
  if (wait_ms == kWaitUntilFree && !waiting) {
    struct flock fl = Range(type, start, length);
    while (fcntl(fd, kSetLockWait, &fl) != 0) {
      if (errno != EINTR) return FromErrno(errno);
    }
  } else {
    const int64_t began = host::Time().NowMs();
    const bool forever = wait_ms == kWaitUntilFree;
    // A negative wait other than kWaitUntilFree counts as 0: one try, no delay.
    const int64_t until = began + std::max(0, wait_ms);
    for (;;) {
      struct flock fl = Range(type, start, length);
      if (fcntl(fd, kSetLock, &fl) == 0) break;
      if (errno == EINTR) continue;
      // POSIX allows either error for a range that is held; anything else ends the wait.
      if (errno != EAGAIN && errno != EACCES) return FromErrno(errno);
      const int64_t now = host::Time().NowMs();
      // Asked before the deadline is checked, so the hook runs even when wait_ms is 0.
      if (waiting && !waiting(now - began)) return kLockViolation;
      const int64_t left = forever ? kRetryMs : until - now;
      if (left <= 0) return kLockViolation;
      // The last delay is cut to the time left: a wait of 120 ms tries at about 0, 50, 100 and
      // 120.
      host::Delay(static_cast<int>(std::min<int64_t>(left, kRetryMs)));
    }
  }
  fd_ = fd;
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
  // A failed query also reads as not locked.
  if (fcntl(file.Fd(), kGetLock, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace bwq::dos
