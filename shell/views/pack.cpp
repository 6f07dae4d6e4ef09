#include "shell/views/pack.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"

namespace bwq::shell::views {
namespace {

// Records read and written per block.
constexpr long kRunRecords = 4096;

// Closes a descriptor when it goes.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// A file grown past the process's file-size limit gets SIGXFSZ, which would
// end the shell with the terminal not given back; while it is ignored the
// write fails with EFBIG instead, a full disk.
class IgnoreFileSizeSignal {
 public:
  IgnoreFileSizeSignal() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved_);
  }
  ~IgnoreFileSizeSignal() { sigaction(SIGXFSZ, &saved_, nullptr); }

 private:
  struct sigaction saved_ = {};
};

// Whether an error of link(2) says that the file system (or its policy)
// gives no hard link here, so that a copy must stand in for one.
bool LinksRefused(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS;
}

// A new file beside the old one that is ours alone. Where the file system
// has them it is an unnamed file (O_TMPFILE) that gets its name only at the
// end, so that nothing is left behind whatever fails, a directory turned
// read-only included; elsewhere it is created under a fresh name (O_EXCL:
// nothing that stands there, a symbolic link least of all, is opened). The
// names are the old one's with the extension $$$, else $01 to $99.
class NewFile {
 public:
  NewFile(int dir, std::string stem, bool unnamed)
      : dir_(dir), stem_(std::move(stem)), unnamed_(unnamed) {}
  ~NewFile() { Remove(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int Create(mode_t mode) {
    if (unnamed_ && access("/proc/self/fd", X_OK) == 0) {
      fd_ = openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
      if (fd_ >= 0) {
        fchmod(fd_, mode);  // as the umask left it otherwise
        return dos::kOk;
      }
    }
    for (int n = 0; n < kNames; ++n) {
      std::string name = Candidate(n);
      fd_ = openat(dir_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd_ >= 0) {
        name_ = std::move(name);
        fchmod(fd_, mode);
        return dos::kOk;
      }
      if (errno != EEXIST) return dos::FromErrno(errno);
    }
    return dos::kAccessDenied;
  }
  int Fd() const { return fd_; }
  // Flushes it to the disk.
  int Finish() {
    if (fsync(fd_) != 0) return dos::FromWriteErrno(errno);
    return dos::kOk;
  }
  // Its name, given to an unnamed file now.
  int Name(std::string& name) {
    if (name_.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      for (int n = 0; n < kNames && name_.empty(); ++n) {
        std::string candidate = Candidate(n);
        if (linkat(AT_FDCWD, self.c_str(), dir_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          name_ = std::move(candidate);
        } else if (errno != EEXIST) {
          return dos::FromErrno(errno);
        }
      }
      if (name_.empty()) return dos::kAccessDenied;
    }
    name = name_;
    return dos::kOk;
  }
  // The name was renamed away: the file is no longer ours to remove.
  void Given() {
    name_.clear();
    close(fd_);
    fd_ = -1;
  }
  void Remove() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!name_.empty()) unlinkat(dir_, name_.c_str(), 0);
    name_.clear();
  }

 private:
  static constexpr int kNames = 100;
  std::string Candidate(int n) const {
    if (n == 0) return stem_ + ".$$$";
    return stem_ + ".$" + static_cast<char>('0' + n / 10 % 10) + static_cast<char>('0' + n % 10);
  }

  int dir_;
  std::string stem_;
  bool unnamed_;
  std::string name_;
  int fd_ = -1;
};

class Packer {
 public:
  Packer(RecordStore& store, const PackFault& fault, const PackFileSystem& fs)
      : store_(store), fault_(fault), fs_(fs) {}

  PackResult Run() {
    const std::string& host = store_.File().HostPath();
    std::size_t slash = host.rfind('/');
    dir_path_ = slash == std::string::npos ? "." : host.substr(0, slash == 0 ? 1 : slash);
    name_ = slash == std::string::npos ? host : host.substr(slash + 1);
    std::size_t dot = name_.rfind('.');
    stem_ = dot == std::string::npos || dot == 0 ? name_ : name_.substr(0, dot);
    // The new names in the case the old one has.
    const bool lower = stem_.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos &&
                       stem_.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
    result_.backup_name = stem_ + (lower ? ".bak" : ".BAK");
    if (result_.backup_name == name_ || name_.ends_with(".$$$")) return Fail(dos::kAccessDenied);

    if (Step(PackStep::kLock)) return result_;
    dos::RangeLock whole;
    if (int err = whole.Acquire(store_.File(), 0, 0, dos::LockKind::kExclusive, 0)) {
      return Fail(err);
    }
    dir_.fd = open(dir_path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_.fd < 0) return Fail(dos::FromErrno(errno));
    struct stat st;
    mode_ = fstat(store_.File().Fd(), &st) == 0 ? (st.st_mode & 07777) : 0644;

    if (Step(PackStep::kCreate)) return result_;
    NewFile packed(dir_.fd, stem_, fs_.unnamed_files);
    if (int err = packed.Create(mode_)) return Fail(err);

    if (Step(PackStep::kWrite)) return result_;
    if (int err = WriteKept(packed.Fd())) return Fail(err);

    if (Step(PackStep::kSync)) return result_;
    if (int err = packed.Finish()) return Fail(err);

    if (Step(PackStep::kBackup)) return result_;
    // The directory is still where the file was found (it was not moved or
    // removed while the pack ran).
    if (!dos::SameFile(dir_.fd, dir_path_)) return Fail(dos::kPathNotFound);
    if (int err = KeepBackup()) return Fail(err);

    if (Step(PackStep::kReplace)) return result_;
    if (!dos::SameFile(dir_.fd, dir_path_)) return Fail(dos::kPathNotFound);
    std::string packed_name;
    if (int err = packed.Name(packed_name)) return Fail(err);
    if (renameat(dir_.fd, packed_name.c_str(), dir_.fd, name_.c_str()) != 0) {
      return Fail(dos::FromErrno(errno));
    }
    packed.Given();
    fsync(dir_.fd);  // some file systems cannot; the rename itself is done
    return result_;
  }

 private:
  // True (with the result set) when the fault hook fails the step.
  bool Step(PackStep step) {
    result_.step = step;
    int err = fault_ ? fault_(step) : 0;
    if (err != 0) Fail(err);
    return err != 0;
  }

  // Fails; the new files remove themselves as they go.
  PackResult Fail(int err) {
    result_.error = err;
    return result_;
  }

  // The old file under the backup's name, the old backup given up only as
  // the new one takes its name (a rename over it). The new backup is a
  // second name of the old file, not a copy, where the file system has hard
  // links; elsewhere it is a copy, flushed to the disk before the rename.
  int KeepBackup() {
    NewFile copy(dir_.fd, stem_, fs_.unnamed_files);
    std::string made;
    for (int n = 0; made.empty(); ++n) {
      const std::string candidate = stem_ + ".$B" + static_cast<char>('0' + n);
      int linked = fs_.link ? fs_.link(dir_.fd, name_.c_str(), candidate.c_str())
                            : linkat(dir_.fd, name_.c_str(), dir_.fd, candidate.c_str(), 0);
      if (linked == 0) {
        made = candidate;
        break;
      }
      if (errno == EEXIST && n < 9) continue;
      if (!LinksRefused(errno)) return dos::FromErrno(errno);
      if (int err = copy.Create(mode_)) return err;
      if (int err = CopyOld(copy.Fd())) return err;
      if (int err = copy.Finish()) return err;
      if (int err = copy.Name(made)) return err;
    }
    if (renameat(dir_.fd, made.c_str(), dir_.fd, result_.backup_name.c_str()) != 0) {
      int err = errno;
      unlinkat(dir_.fd, made.c_str(), 0);
      copy.Given();
      return dos::FromErrno(err);
    }
    copy.Given();
    return dos::kOk;
  }

  // The old file's bytes, as they are, to fd.
  int CopyOld(int fd) {
    int64_t size = 0;
    if (int err = store_.File().Size(size)) return err;
    return CopyBytes(0, size, fd);
  }

  // Bytes [from, from + count) of the old file to fd, a block at a time.
  int CopyBytes(int64_t from, int64_t count, int fd) {
    std::vector<uint8_t> block(static_cast<std::size_t>(std::min<int64_t>(count, kCopyBlock)));
    for (int64_t at = from; at < from + count;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<int64_t>(from + count - at, kCopyBlock));
      std::size_t got = 0;
      if (int err = store_.File().ReadAt(at, block.data(), want, got)) return err;
      if (got < want) return dos::kReadPastEnd;
      if (int err = dos::WriteAll(fd, block.data(), got)) return err;
      at += static_cast<int64_t>(got);
    }
    return dos::kOk;
  }

  int WriteKept(int fd) {
    IgnoreFileSizeSignal ignore;
    const layout::Layout& layout = store_.Layout();
    if (int err = CopyBytes(0, static_cast<int64_t>(layout.header), fd)) return err;

    const fields::Field* deleted = layout.Get(layout.deleted);
    const std::size_t size = layout.record_size;
    const long count = store_.Count();
    std::vector<uint8_t> in, out;
    out.reserve(static_cast<std::size_t>(kRunRecords) * size);
    for (long first = 0; first < count; first += kRunRecords) {
      long done = 0;
      if (int err = store_.ReadRun(first, std::min(kRunRecords, count - first), in, done)) {
        return err;
      }
      out.clear();
      for (long i = 0; i < done; ++i) {
        std::span<const uint8_t> record(in.data() + static_cast<std::size_t>(i) * size, size);
        if (deleted && fields::IsSet(*deleted, record)) {
          ++result_.removed;
        } else {
          out.insert(out.end(), record.begin(), record.end());
          ++result_.kept;
        }
      }
      if (int err = dos::WriteAll(fd, out.data(), out.size())) return err;
    }
    return dos::kOk;
  }

  // Bytes copied at a time: the header, and the old file for a backup copy.
  static constexpr int64_t kCopyBlock = 1 << 20;

  RecordStore& store_;
  const PackFault& fault_;
  const PackFileSystem& fs_;
  PackResult result_;
  std::string dir_path_, name_, stem_;
  mode_t mode_ = 0644;
  Fd dir_;
};

}  // namespace

std::string_view StepText(PackStep step) {
  switch (step) {
    case PackStep::kLock:
      return "locking the file";
    case PackStep::kCreate:
      return "creating the new file";
    case PackStep::kWrite:
      return "writing the new file";
    case PackStep::kSync:
      return "flushing the new file to the disk";
    case PackStep::kBackup:
      return "keeping the old file as backup";
    default:
      return "putting the new file in place";
  }
}

long CountDeleted(const RecordStore& store, int& err, LongPass* pass) {
  err = 0;
  const layout::Layout& layout = store.Layout();
  const fields::Field* deleted = layout.Get(layout.deleted);
  if (!deleted) return 0;
  const long count = store.Count();
  long marked = 0;
  std::vector<uint8_t> run;
  for (long first = 0; first < count; first += kRunRecords) {
    if (pass && !pass->Going(first, count)) return marked;
    long done = 0;
    err = store.ReadRun(first, std::min(kRunRecords, count - first), run, done);
    if (err != 0) return marked;
    for (long i = 0; i < done; ++i) {
      std::span<const uint8_t> record(run.data() + static_cast<std::size_t>(i) * layout.record_size,
                                      layout.record_size);
      if (fields::IsSet(*deleted, record)) ++marked;
    }
  }
  return marked;
}

PackResult PackFile(RecordStore& store, const PackFault& fault, const PackFileSystem& fs) {
  Packer packer(store, fault, fs);
  return packer.Run();
}

}  // namespace bwq::shell::views
