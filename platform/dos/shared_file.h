// A data file that several nodes use at once: read and written at byte
// offsets, with locks on byte ranges (DOS's record locking).
//
// Locks are open-file-description locks: each SharedFile holds its own, two
// of them conflict even inside one process, and closing some other
// descriptor of the same file does not drop them (as it would drop classic
// POSIX locks). They conflict with the classic locks of other programs too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bwq::dos {

// DOS's "lock violation": the bytes are locked by another node.
constexpr int kLockViolation = 33;

// How long a record lock held by another node is waited for.
constexpr int kRecordLockWaitMs = 3000;

class SharedFile {
 public:
  SharedFile() = default;
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // Opens an existing file; writable false opens it for reading only. A file
  // that nobody may write to is refused for writing (access denied).
  int Open(std::string_view dos_name, bool writable);
  int Close();
  bool IsOpen() const { return fd_ >= 0; }
  bool Writable() const { return writable_; }
  int Fd() const { return fd_; }
  const std::string& HostPath() const { return host_path_; }

  // Reads up to size bytes at offset; done = bytes read (fewer at the end).
  int ReadAt(int64_t offset, uint8_t* buffer, std::size_t size, std::size_t& done) const;
  // Writes all size bytes at offset; a short write is a full disk (101).
  int WriteAt(int64_t offset, const uint8_t* buffer, std::size_t size);
  int Size(int64_t& size) const;
  // Puts what was written on the disk.
  int Sync();

 private:
  int fd_ = -1;
  bool writable_ = false;
  std::string host_path_;
};

enum class LockKind { kShared, kExclusive };

// A lock on bytes [start, start + length) of an open file (length 0: to the
// end of the file, however far it grows), held while the object lives.
class RangeLock {
 public:
  RangeLock() = default;
  ~RangeLock() { Release(); }
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;

  // Takes the lock, trying again until wait_ms have passed (the program's
  // delay, so virtual in tests). 0; kLockViolation when another holder kept
  // it all that time; another DOS error when the file cannot be locked.
  int Acquire(const SharedFile& file, int64_t start, int64_t length, LockKind kind, int wait_ms);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  int64_t start_ = 0;
  int64_t length_ = 0;
};

// True when another holder keeps a lock on some byte of the range that a
// lock of kind would conflict with.
bool RangeLocked(const SharedFile& file, int64_t start, int64_t length, LockKind kind);

}  // namespace bwq::dos
