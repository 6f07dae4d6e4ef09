// Record locks (DOS's locking of byte ranges) on the board's shared files.
//
// Locks are open-file-description locks: each open file holds its own, two
// openings conflict even inside one process, and closing some other
// descriptor of the same file does not drop them (as it would drop classic
// POSIX locks). They conflict with the classic locks of other programs too.
//
// A lock is waited for in one of two ways: for a bounded time, after which
// the caller says the record is in use by another node (the views of the
// board's files, where another node may hold a record for long), or until
// it is free (the two editors, whose files are locked by another editor only
// from its read of a record to its write).
#pragma once

#include <cstdint>
#include <functional>

namespace bwq::dos {

class SharedFile;
class RecordFile;

// DOS's "lock violation": the bytes are locked by another node.
constexpr int kLockViolation = 33;

// How long a record lock held by another node is waited for by the views.
constexpr int kRecordLockWaitMs = 3000;
// A wait_ms that waits until the lock is free, however long that takes.
constexpr int kWaitUntilFree = -1;

enum class LockKind { kShared, kExclusive };

// Called while a lock is waited for, after each try that found it held,
// with the milliseconds waited so far; false gives the wait up (the lock is
// then not taken: kLockViolation). With such a hook even a wait until free
// tries again every 50 ms instead of sleeping in the system.
using LockWaitHook = std::function<bool(int64_t waited_ms)>;

// A lock on bytes [start, start + length) of an open file (length 0: to the
// end of the file, however far it grows), held until Release or the end of
// the object.
class RangeLock {
 public:
  RangeLock() = default;
  ~RangeLock() { Release(); }
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;

  // Takes the lock, trying again until wait_ms have passed (the program's
  // delay, so virtual in tests), or until it is free for kWaitUntilFree.
  // 0; kLockViolation when another holder kept it all that time; another
  // DOS error when the file cannot be locked. A file open for reading only
  // gets a shared lock whatever the kind.
  int Acquire(const SharedFile& file, int64_t start, int64_t length, LockKind kind, int wait_ms,
              const LockWaitHook& waiting = {});
  // An exclusive lock on record p of a record file.
  int Acquire(const RecordFile& file, long p, int wait_ms = kWaitUntilFree,
              const LockWaitHook& waiting = {});
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int Take(int fd, bool writable, int64_t start, int64_t length, LockKind kind, int wait_ms,
           const LockWaitHook& waiting);

  int fd_ = -1;
  int64_t start_ = 0;
  int64_t length_ = 0;
};

// True when another holder keeps a lock on some byte of the range that a
// lock of kind would conflict with.
bool RangeLocked(const SharedFile& file, int64_t start, int64_t length, LockKind kind);

}  // namespace bwq::dos
