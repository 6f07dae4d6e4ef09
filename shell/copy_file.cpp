#include "shell/copy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace bwq::shell {

namespace {

// The blocks from the source to the descriptor: 0, or the DOS error of the
// read or write that failed.
int CopyBlocks(dos::BlockFile& source, int dest_fd) {
  std::vector<uint8_t> buffer(kCopyBlockSize);
  for (;;) {
    std::size_t got = 0;
    if (int err = source.Read(buffer.data(), buffer.size(), got); err != 0) return err;
    if (got == 0) return 0;
    std::size_t done = 0;
    while (done < got) {
      ssize_t n = ::write(dest_fd, buffer.data() + done, got - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return dos::FromWriteErrno(errno);
      if (n == 0) return dos::kDiskFull;
      done += static_cast<std::size_t>(n);
    }
  }
}

// The new contents are written to a file of their own beside the
// destination and renamed over it only once they are complete and on the
// disk: a copy that fails leaves the old destination as it was.
class Replacement {
 public:
  // For the host path target, which may exist (then its permissions and,
  // where allowed, its owner are kept).
  int Open(const std::string& target, const struct stat* existing) {
    target_ = target;
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    temp_ = dir + (slash == std::string::npos ? "/" : "") + ".bwq-copy-XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      temp_.clear();
      return dos::FromErrno(errno);
    }
    mode_t mode;
    if (existing) {
      // The owner too, where this user may give the file away.
      int ignored = ::fchown(fd_, existing->st_uid, existing->st_gid);
      (void)ignored;
      mode = existing->st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) return dos::FromErrno(errno);
    return 0;
  }
  int Fd() const { return fd_; }
  // Puts the complete file in place of the target.
  int Commit() {
    int err = 0;
    if (::fsync(fd_) != 0) err = dos::FromWriteErrno(errno);
    if (::close(fd_) != 0 && err == 0 && errno != EINTR) err = dos::FromWriteErrno(errno);
    fd_ = -1;
    if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) err = dos::FromErrno(errno);
    if (err == 0) temp_.clear();
    return err;
  }
  ~Replacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
};

// Copies the open source to Dest: 0, or the DOS error of the step that
// failed, with the destination unchanged.
int CopyOver(dos::BlockFile& source, std::string_view Dest) {
  dos::Resolved to = dos::ResolveForCreate(Dest);
  if (to.error != 0) return to.error;
  std::string target = to.host_path;
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists) {
    // Only a file is replaced, and only one that may be written to (DOS
    // refuses to overwrite a read-only file).
    if (!S_ISREG(existing.st_mode)) return dos::kAccessDenied;
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return dos::kAccessDenied;
    // Through a symbolic link the file it names is replaced, in its own
    // directory.
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  Replacement dest;
  if (int err = dest.Open(target, exists ? &existing : nullptr); err != 0) return err;
  if (int err = CopyBlocks(source, dest.Fd()); err != 0) return err;
  return dest.Commit();
}

}  // namespace

void CopyFile(std::string_view Source, std::string_view Dest, uint16_t& Result, bool Move) {
  if (Source == Dest) {
    Result = dos::kAccessDenied;
    return;
  }
  // Only a file is copied: a FIFO would wait for a writer for ever, a device
  // such as /dev/zero never ends, a directory has no bytes. Looked at before
  // opening, which would already wait for a FIFO's writer.
  dos::Resolved from = dos::ResolveExisting(Source);
  if (from.error != 0) {
    Result = static_cast<uint16_t>(from.error);
    return;
  }
  struct stat st {};
  if (::stat(from.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Result = dos::kAccessDenied;
    return;
  }
  dos::BlockFile source;
  if (int err = source.OpenRead(Source); err != 0) {
    Result = static_cast<uint16_t>(err);
    return;
  }
  Result = 0;
  // Dest already naming the very file open as source (another letter case,
  // a link, another drive letter mapped onto the same directory): replacing
  // it would lose the source, so such a copy is refused before anything is
  // touched.
  if (dos::SameFile(source, Dest)) {
    Result = dos::kAccessDenied;
    return;
  }
  // A move within one drive is a rename; DOS refuses it across drives and
  // onto an existing name, and then the file is copied and the source erased.
  if (Move && dos::Rename(Source, Dest) == 0) return;

  const int err = CopyOver(source, Dest);
  // Opened for reading only: closing it cannot lose anything.
  source.Close();
  if (err != 0) {
    Result = static_cast<uint16_t>(err);
    return;
  }
  // The source goes only once its copy is complete and in place.
  if (Move) Result = static_cast<uint16_t>(dos::Erase(Source));
}

}  // namespace bwq::shell
