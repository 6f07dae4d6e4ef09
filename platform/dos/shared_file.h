// A data file that several nodes use at once: read and written at byte
// offsets, with locks on byte ranges (DOS's record locking, locks.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/locks.h"

namespace bwq::dos {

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

}  // namespace bwq::dos
