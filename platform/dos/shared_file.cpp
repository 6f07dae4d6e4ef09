/*
 * Keeps one descriptor on a regular host file found by its DOS name; Open sets it, and without it
 * reads, writes, Size, Sync and Close answer kFileNotOpen.
 */
#include "platform/dos/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace bwq::dos {
SharedFile::~SharedFile() {
  if (fd_ >= 0) close(fd_);
}

int SharedFile::Open(std::string_view dos_name, bool writable) {
  // The old file goes first and its close result is dropped, so a failed Open leaves the object
  // closed.
  if (fd_ >= 0) Close();
  Resolved r = ResolveExisting(dos_name);
  if (r.error != 0) return r.error;
  struct stat st;
  // The mode seen as the name was resolved, when it was no symbolic link.
  if (r.mode != 0) {
    // Only st_mode is filled on this path; the checks below may read no other field of st.
    st.st_mode = r.mode;
  } else if (stat(r.host_path.c_str(), &st) != 0) {
    return FromErrno(errno);
  }
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  // Root could write a read-only file; DOS would not.
  if (writable && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kAccessDenied;
  int fd = -1;
  if (int err = OpenPlainFile(r.host_path, writable ? O_RDWR : O_RDONLY, fd)) return err;
  fd_ = fd;
  writable_ = writable;
  host_path_ = r.host_path;
  return kOk;
}

int SharedFile::Close() {
  if (fd_ < 0) return kFileNotOpen;
  int result = close(fd_);
  int err = errno;
  // Forgotten even when close fails: Linux has released the number by then, EINTR included, and a
  // second close could hit another file that reused it.
  fd_ = -1;
  if (result != 0 && err != EINTR) return FromWriteErrno(err);
  return kOk;
}

int SharedFile::ReadAt(int64_t offset, uint8_t* buffer, std::size_t size, std::size_t& done) const {
  done = 0;
  if (fd_ < 0) return kFileNotOpen;
  return ReadAllAt(fd_, offset, buffer, size, done);
}

int SharedFile::WriteAt(int64_t offset, const uint8_t* buffer, std::size_t size) {
  if (fd_ < 0) return kFileNotOpen;
  if (!writable_) return kAccessDenied;
  return WriteAllAt(fd_, offset, buffer, size);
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
  // EINVAL means the descriptor cannot be synced at all, which counts as success.
  if (fsync(fd_) != 0 && errno != EINVAL) return FromWriteErrno(errno);
  return kOk;
}

}  // namespace bwq::dos
