#include "platform/dos/files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/paths.h"

namespace bwq::dos {
namespace {

// A replacement file is given to the disk to write in pieces of this many
// bytes as they are written, so that its sync waits for the last piece
// alone; small enough that a signal is seen between the kernel's copies.
constexpr std::size_t kWritePiece = std::size_t{8} << 20;

// A file that nobody may write to is what DOS calls read-only. Root may
// write to it all the same, so the bits are looked at here and not left to
// open.
bool IsReadOnlyMode(mode_t mode) {
  return !S_ISDIR(mode) && (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The mode seen when the name was resolved (no symbolic link) stands for a
// stat of its own.
bool IsReadOnlyFile(const Resolved& r) {
  struct stat st;
  if (r.mode != 0) {
    st.st_mode = r.mode;
  } else if (stat(r.host_path.c_str(), &st) != 0) {
    return false;
  }
  return IsReadOnlyMode(st.st_mode);
}

// open without waiting: a FIFO or a device must not hold it.
int OpenNonBlocking(const std::string& host_path, int flags) {
  int opened;
  do {
    opened = open(host_path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (opened < 0 && errno == EINTR);
  return opened;
}

// What a file just opened by OpenNonBlocking is, from its descriptor:
// with its status (st), whether it is a plain file.
bool IsPlainFile(int opened, struct stat& st) {
  return fstat(opened, &st) == 0 && S_ISREG(st.st_mode);
}

// O_NONBLOCK was only for the open. The status flags F_SETFL sets are the
// ones open was just given, so they are given again without it, and need
// no F_GETFL to ask them back.
bool ClearNonBlocking(int opened, int flags) {
  return fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The first try of OpenFile for a name of the current directory as it is
// written, which open itself finds: only a plain file that may be opened
// so is taken (a read-only one is refused for writing as ResolveExisting's
// mode would refuse it). Anything else is left to the whole lookup, which
// decides and reports as it does for any name.
bool OpenAsWritten(const std::string& host_path, int flags, int& fd) {
  const int opened = OpenNonBlocking(host_path, flags);
  if (opened < 0) return false;
  struct stat st {};
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (!IsPlainFile(opened, st) || (writing && IsReadOnlyMode(st.st_mode)) ||
      !ClearNonBlocking(opened, flags)) {
    close(opened);
    return false;
  }
  fd = opened;
  return true;
}

// Opens a DOS name. Child programs must not inherit the data files.
int OpenFile(std::string_view dos_name, int flags, int& fd, std::string* host_path = nullptr) {
  bool creating = (flags & O_CREAT) != 0;
  // Not for a create or a truncation, which open would carry out before
  // the checks.
  if ((flags & (O_CREAT | O_TRUNC)) == 0) {
    std::string here = HostPathAsWritten(dos_name);
    if (!here.empty() && OpenAsWritten(here, flags, fd)) {
      if (host_path) *host_path = std::move(here);
      return kOk;
    }
  }
  Resolved r = creating ? ResolveForCreate(dos_name) : ResolveExisting(dos_name);
  if (r.error != 0) return r.error;
  // Checked before open, which would already have truncated the file.
  if ((flags & O_ACCMODE) != O_RDONLY && IsReadOnlyFile(r)) return kAccessDenied;
  int opened = -1;
  if (int err = OpenPlainFile(r.host_path, flags, opened)) return err;
  fd = opened;
  if (host_path) *host_path = r.host_path;
  return kOk;
}

int CloseFd(int& fd) {
  if (fd < 0) return kFileNotOpen;
  int result = close(fd);
  int err = errno;
  // Cleared before the result is looked at, so a second close gives kFileNotOpen and cannot hit a
  // descriptor number handed out again.
  fd = -1;
  // Even when close reports an error the descriptor is gone; EINTR is no failure.
  if (result != 0 && err != EINTR) return FromWriteErrno(err);
  return kOk;
}

// Reads until size bytes are in or the file ends.
int ReadFully(int fd, uint8_t* buffer, std::size_t size, off_t offset, bool positioned,
              std::size_t& done) {
  done = 0;
  while (done < size) {
    // Each pass asks for the rest only: of 128 bytes with 100 in, the next call asks for 28, at
    // offset + 100 when positioned. pread leaves the descriptor's own offset alone.
    ssize_t n = positioned ? pread(fd, buffer + done, size - done, offset + done)
                           : read(fd, buffer + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    // The end of the file is no error: the caller gets kOk and must compare done with size.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return kOk;
}

// Writes all size bytes; a write that puts nothing on the disk is a full disk.
int WriteFully(int fd, const uint8_t* buffer, std::size_t size, off_t offset, bool positioned) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = positioned ? pwrite(fd, buffer + done, size - done, offset + done)
                           : write(fd, buffer + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromWriteErrno(errno);
    }
    if (n == 0) return kDiskFull;
    done += static_cast<std::size_t>(n);
  }
  return kOk;
}

bool g_kernel_copy = true;

bool IsDirectory(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// --- RecordFile ---

RecordFile::~RecordFile() {
  if (fd_ >= 0) CloseFd(fd_);
}

int RecordFile::OpenExisting(std::string_view dos_name, std::size_t record_size) {
  if (fd_ >= 0) CloseFd(fd_);
  // Read, Write and Count divide by the record size, so zero is refused.
  if (record_size == 0) return kAccessDenied;
  int result = OpenFile(dos_name, O_RDWR, fd_, &host_path_);
  if (result != 0) return result;
  record_size_ = record_size;
  position_ = 0;
  return kOk;
}

int RecordFile::Create(std::string_view dos_name, std::size_t record_size) {
  if (fd_ >= 0) CloseFd(fd_);
  if (record_size == 0) return kAccessDenied;
  int result = OpenFile(dos_name, O_RDWR | O_CREAT | O_TRUNC, fd_, &host_path_);
  if (result != 0) return result;
  record_size_ = record_size;
  position_ = 0;
  return kOk;
}

int RecordFile::Seek(long p) {
  if (fd_ < 0) return kFileNotOpen;
  if (p < 0) return kReadPastEnd;
  // Nothing is compared with the file's length here: past the end, Read gives kReadPastEnd and
  // Write extends the file, the gap reading as zeros.
  position_ = p;
  return kOk;
}

int RecordFile::Read(uint8_t* record) {
  if (fd_ < 0) return kFileNotOpen;
  if (static_cast<unsigned long>(position_) >
      static_cast<unsigned long>(std::numeric_limits<off_t>::max()) / record_size_) {
    return kReadPastEnd;
  }
  // Read into a buffer of our own, so a short record leaves the caller's as it was.
  std::vector<uint8_t> buffer(record_size_);
  std::size_t done = 0;
  int result =
      ReadFully(fd_, buffer.data(), record_size_,
                static_cast<off_t>(position_) * static_cast<off_t>(record_size_), true, done);
  if (result != 0) return result;
  // With 128-byte records, a file of 300 bytes yields only 44 for position 2 (offset 256); the
  // caller's record and position_ stay as they were.
  if (done < record_size_) return kReadPastEnd;
  std::memcpy(record, buffer.data(), record_size_);
  ++position_;
  return kOk;
}

int RecordFile::ReadAhead(uint8_t* records, long count, long& whole) {
  whole = 0;
  if (fd_ < 0) return kFileNotOpen;
  if (count <= 0 ||
      static_cast<unsigned long>(position_ + count) >
          static_cast<unsigned long>(std::numeric_limits<off_t>::max()) / record_size_) {
    return kOk;
  }
  std::size_t done = 0;
  const std::size_t size = record_size_ * static_cast<std::size_t>(count);
  int result =
      ReadFully(fd_, records, size,
                static_cast<off_t>(position_) * static_cast<off_t>(record_size_), true, done);
  if (result != 0) return result;
  whole = static_cast<long>(done / record_size_);
  position_ += whole;
  return kOk;
}

int RecordFile::Write(const uint8_t* record) {
  if (fd_ < 0) return kFileNotOpen;
  // Stricter than the check in Read, so that the record's end fits as well: were the limit 1000
  // and the size 300, the quotient would be 3; position 2 ends at 900, position 3 would end at
  // 1200.
  if (static_cast<unsigned long>(position_) >=
      static_cast<unsigned long>(std::numeric_limits<off_t>::max()) / record_size_) {
    return kDiskFull;
  }
  int result = WriteFully(fd_, record, record_size_,
                          static_cast<off_t>(position_) * static_cast<off_t>(record_size_), true);
  if (result != 0) return result;
  ++position_;
  return kOk;
}

int RecordFile::Count(long& count) const {
  if (fd_ < 0) return kFileNotOpen;
  struct stat st;
  if (fstat(fd_, &st) != 0) return FromErrno(errno);
  // The division drops an incomplete last record: 300 bytes of 128-byte records count as 2.
  count = static_cast<long>(st.st_size / static_cast<off_t>(record_size_));
  return kOk;
}

int RecordFile::Close() {
  return CloseFd(fd_);
}

RecordFile::Presence RecordFile::StillInPlace() const {
  struct stat opened {};
  if (fd_ < 0 || fstat(fd_, &opened) != 0) return Presence::kRemoved;
  struct stat named {};
  if (stat(host_path_.c_str(), &named) != 0) return Presence::kRemoved;
  // An open file keeps its inode, so a new file under the old name cannot show the same pair.
  if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return Presence::kReplaced;
  return Presence::kInPlace;
}

// --- BlockFile ---

BlockFile::~BlockFile() {
  if (fd_ >= 0) CloseFd(fd_);
}

int BlockFile::OpenExisting(std::string_view dos_name) {
  if (fd_ >= 0) CloseFd(fd_);
  return OpenFile(dos_name, O_RDWR, fd_, &host_path_);
}

int BlockFile::OpenRead(std::string_view dos_name) {
  if (fd_ >= 0) CloseFd(fd_);
  return OpenFile(dos_name, O_RDONLY, fd_, &host_path_);
}

int BlockFile::Create(std::string_view dos_name) {
  if (fd_ >= 0) CloseFd(fd_);
  return OpenFile(dos_name, O_RDWR | O_CREAT | O_TRUNC, fd_, &host_path_);
}

int BlockFile::Read(uint8_t* buffer, std::size_t size, std::size_t& done) {
  done = 0;
  if (fd_ < 0) return kFileNotOpen;
  // Carries on where the last Read or Write on this descriptor stopped, as both move the same
  // offset.
  return ReadFully(fd_, buffer, size, 0, false, done);
}

int BlockFile::Write(const uint8_t* buffer, std::size_t size) {
  if (fd_ < 0) return kFileNotOpen;
  return WriteFully(fd_, buffer, size, 0, false);
}

int BlockFile::Close() {
  return CloseFd(fd_);
}

// --- HeldDirectory ---

HeldDirectory::~HeldDirectory() {
  if (fd_ >= 0) close(fd_);
}

int HeldDirectory::Open(const std::string& host_path) {
  if (fd_ >= 0) close(fd_);
  fd_ = open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd_ < 0 ? FromErrno(errno) : kOk;
}

bool HeldDirectory::StillAt(const std::string& host_path) const {
  return SameFile(fd_, host_path);
}

int HeldDirectory::Link(const std::string& from, const std::string& to) const {
  return linkat(fd_, from.c_str(), fd_, to.c_str(), 0);
}

int HeldDirectory::Rename(const std::string& from, const std::string& to) const {
  return renameat(fd_, from.c_str(), fd_, to.c_str()) == 0 ? kOk : FromErrno(errno);
}

void HeldDirectory::Remove(const std::string& name) const {
  unlinkat(fd_, name.c_str(), 0);
}

void HeldDirectory::Sync() const {
  fsync(fd_);  // some file systems cannot; what was done is done
}

// --- ReplacementFile ---

int ReplacementFile::Open(std::string_view dos_name) {
  Resolved to = ResolveForCreate(dos_name);
  if (to.error != 0) return to.error;
  dir_ = AT_FDCWD;
  held_ = false;
  written_ = handed_ = 0;
  target_ = to.host_path;
  struct stat existing {};
  const bool exists = stat(target_.c_str(), &existing) == 0;
  if (exists) {
    if (!S_ISREG(existing.st_mode)) return kAccessDenied;
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kAccessDenied;
    if (char* real = realpath(target_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  const std::size_t slash = target_.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
  temp_ = dir + (slash == std::string::npos ? "/" : "") + ".bwq-copy-XXXXXX";
  fd_ = mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temp_.clear();
    return FromErrno(errno);
  }
  mode_t mode;
  if (exists) {
    int ignored = fchown(fd_, existing.st_uid, existing.st_gid);
    (void)ignored;
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd_, mode) != 0) return FromErrno(errno);
  return kOk;
}

namespace {

constexpr int kStemNames = 100;

// The names of a new file beside stem's: stem.$$$, then stem.$01 to
// stem.$99.
std::string StemName(const std::string& stem, int n) {
  if (n == 0) return stem + ".$$$";
  return stem + ".$" + static_cast<char>('0' + n / 10 % 10) + static_cast<char>('0' + n % 10);
}

}  // namespace

int ReplacementFile::OpenIn(const HeldDirectory& dir, std::string name, std::string stem,
                            mode_t mode, bool unnamed) {
  dir_ = dir.Fd();
  held_ = true;
  written_ = handed_ = 0;
  target_ = std::move(name);
  stem_ = std::move(stem);
  temp_.clear();
  if (unnamed && access("/proc/self/fd", X_OK) == 0) {
    fd_ = openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      fchmod(fd_, mode);  // as the umask left it otherwise
      return kOk;
    }
  }
  for (int n = 0; n < kStemNames; ++n) {
    std::string candidate = StemName(stem_, n);
    fd_ =
        openat(dir_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      temp_ = std::move(candidate);
      fchmod(fd_, mode);
      return kOk;
    }
    if (errno != EEXIST) return FromErrno(errno);
  }
  return kAccessDenied;
}

int ReplacementFile::Write(const uint8_t* buffer, std::size_t size) {
  if (fd_ < 0) return kFileNotOpen;
  const int err = WriteFully(fd_, buffer, size, 0, false);
  if (err == kOk) Wrote(size);
  return err;
}

void ReplacementFile::Wrote(std::size_t n) {
  written_ += static_cast<int64_t>(n);
#ifdef __linux__
  if (written_ - handed_ < static_cast<int64_t>(kWritePiece)) return;
  // Only a start: what fails in the writing is told by the sync.
  sync_file_range(fd_, handed_, written_ - handed_, SYNC_FILE_RANGE_WRITE);
  handed_ = written_;
#endif
}

int ReplacementFile::CopyFrom(const BlockFile& source, bool& whole) {
  whole = false;
  if (fd_ < 0 || source.Fd() < 0) return kFileNotOpen;
#ifdef __linux__
  if (!g_kernel_copy) return kOk;
  // In the pieces the disk is given to write, which are small enough that
  // a signal is seen between them.
  for (;;) {
    ssize_t n = copy_file_range(source.Fd(), nullptr, fd_, nullptr, kWritePiece, 0);
    if (n > 0) {
      Wrote(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      whole = true;
      return kOk;
    }
    if (errno == EINTR) continue;
    // Files on two file systems (older kernels), a file system or kernel
    // without it, or a file it cannot take this way: copied by the caller.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EBADF) {
      return kOk;
    }
    return FromWriteErrno(errno);
  }
#else
  return kOk;
#endif
}

int ReplacementFile::Sync() {
  if (fd_ < 0) return kFileNotOpen;
  if (!synced_ && fsync(fd_) != 0) return FromWriteErrno(errno);
  synced_ = true;
  return kOk;
}

// An unnamed file gets the first free name of its stem.
int ReplacementFile::Name() {
  if (!temp_.empty()) return kOk;
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int n = 0; n < kStemNames; ++n) {
    std::string candidate = StemName(stem_, n);
    if (linkat(AT_FDCWD, self.c_str(), dir_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = std::move(candidate);
      return kOk;
    }
    if (errno != EEXIST) return FromErrno(errno);
  }
  return kAccessDenied;
}

int ReplacementFile::Commit() {
  if (fd_ < 0) return kFileNotOpen;
  int err = Sync();
  if (err == kOk) err = Name();
  if (close(fd_) != 0 && err == kOk && errno != EINTR) err = FromWriteErrno(errno);
  fd_ = -1;
  if (err == kOk && renameat(dir_, temp_.c_str(), dir_, target_.c_str()) != 0) {
    err = FromErrno(errno);
  }
  if (err != kOk) return err;
  temp_.clear();
  if (held_) fsync(dir_);  // some file systems cannot; the rename itself is done
  return kOk;
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) unlinkat(dir_, temp_.c_str(), 0);
}

FileSizeSignalIgnored::FileSizeSignalIgnored() : saved_(std::make_unique<struct sigaction>()) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, saved_.get());
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() {
  sigaction(SIGXFSZ, saved_.get(), nullptr);
}

mode_t PermissionsOf(int fd, mode_t fallback) {
  struct stat st;
  return fstat(fd, &st) == 0 ? (st.st_mode & 07777) : fallback;
}

void UseKernelCopy(bool use) {
  g_kernel_copy = use;
}

int WriteAll(int fd, const uint8_t* buffer, std::size_t size) {
  return WriteFully(fd, buffer, size, 0, false);
}

int WriteAllAt(int fd, int64_t offset, const uint8_t* buffer, std::size_t size) {
  return WriteFully(fd, buffer, size, static_cast<off_t>(offset), true);
}

int ReadAllAt(int fd, int64_t offset, uint8_t* buffer, std::size_t size, std::size_t& done) {
  return ReadFully(fd, buffer, size, static_cast<off_t>(offset), true, done);
}

// --- Names ---

int OpenPlainFile(const std::string& host_path, int flags, int& fd) {
  fd = -1;
  const int opened = OpenNonBlocking(host_path, flags);
  // A FIFO opened for writing with no reader.
  if (opened < 0) return errno == ENXIO ? kAccessDenied : FromErrno(errno);
  struct stat st {};
  if (!IsPlainFile(opened, st)) {
    close(opened);
    return kAccessDenied;
  }
  if (!ClearNonBlocking(opened, flags)) {
    int err = errno;
    close(opened);
    return FromErrno(err);
  }
  fd = opened;
  return kOk;
}

int CheckPlainFile(std::string_view dos_name) {
  Resolved r = ResolveExisting(dos_name);
  if (r.error != 0) return r.error;
  struct stat st {};
  // stat does not open the file, so a FIFO cannot make this wait.
  if (stat(r.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kAccessDenied;
  return kOk;
}

bool CanOpenReadWrite(std::string_view dos_name) {
  int fd = -1;
  if (OpenFile(dos_name, O_RDWR | O_NONBLOCK, fd) != 0) return false;
  CloseFd(fd);
  return true;
}

bool Exists(std::string_view dos_name) {
  return ResolveExisting(dos_name).error == 0;
}

bool SameFile(const std::string& host_a, const std::string& host_b) {
  struct stat a {};
  struct stat b {};
  return stat(host_a.c_str(), &a) == 0 && stat(host_b.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool SameFile(int fd, const std::string& host_path) {
  struct stat a {};
  struct stat b {};
  return fd >= 0 && fstat(fd, &a) == 0 && stat(host_path.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameFile(const BlockFile& open, std::string_view dos_name) {
  if (open.Fd() < 0) return false;
  Resolved r = ResolveExisting(dos_name);
  return r.error == 0 && SameFile(open.Fd(), r.host_path);
}

int Erase(std::string_view dos_name) {
  Resolved r = ResolveExisting(dos_name);
  if (r.error != 0) return r.error;
  // DOS erases files only; unlink would refuse a directory too, but say so plainly.
  if (IsDirectory(r.host_path)) return kAccessDenied;
  // DOS refuses to erase a read-only file; unlink asks only the directory.
  if (IsReadOnlyFile(r)) return kAccessDenied;
  if (unlink(r.host_path.c_str()) != 0) return FromErrno(errno);
  return kOk;
}

int Rename(std::string_view old_name, std::string_view new_name) {
  Resolved from = ResolveExisting(old_name);
  if (from.error != 0) return from.error;
  Resolved to = ResolveForCreate(new_name);
  if (to.error == kFileNotFound) return kPathNotFound;
  if (to.error != 0) return to.error;
  // Two drive letters are two disks to DOS, even when the host keeps both
  // on one file system.
  if (from.drive != 0 && to.drive != 0 && from.drive != to.drive) return kNotSameDevice;
  struct stat st;
  // Also catches a new name that differs from the old one only by case:
  // to DOS that is the same name, and it exists.
  if (lstat(to.host_path.c_str(), &st) == 0) return kAccessDenied;
  // The kernel checks and renames in one step, so a name created since the lstat above is not
  // overwritten.
  if (renameat2(AT_FDCWD, from.host_path.c_str(), AT_FDCWD, to.host_path.c_str(),
                RENAME_NOREPLACE) == 0) {
    return kOk;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return FromErrno(errno);
  // A file system without RENAME_NOREPLACE: a hard link cannot replace a
  // name either; where even that is missing, the check above has to do.
  if (!IsDirectory(from.host_path)) {
    if (link(from.host_path.c_str(), to.host_path.c_str()) == 0) {
      if (unlink(from.host_path.c_str()) == 0) return kOk;
      // Kept, as the unlink that takes the new name back may change errno.
      int err = errno;
      unlink(to.host_path.c_str());
      return FromErrno(err);
    }
    // Other link errors, as from a file system without hard links, go on to the plain rename;
    // directories go there directly.
    if (errno == EEXIST || errno == EXDEV) return FromErrno(errno);
  }
  if (rename(from.host_path.c_str(), to.host_path.c_str()) != 0) return FromErrno(errno);
  return kOk;
}

}  // namespace bwq::dos
