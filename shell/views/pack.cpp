/*
 * Rewrites a data file without its deleted records and puts the result under the old name.
 * PackFile runs one Packer, whose Run works out the names, locks the file, has WriteKept copy the
 * header and the kept records, flushes the copy, links the old file to its backup name and renames
 * the copy over it. The order matters: the data must be on the disk before the rename makes it the
 * live file. Step records how far the work came and asks the fault hook, while Fail and Abandon
 * end it early. CountDeleted scans the same blocks without writing.
 */
#include "shell/views/pack.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"

namespace bwq::shell::views {
namespace {

// Records read and written per block.
constexpr long kRunRecords = 4096;

// Closes a descriptor when it goes.
struct Fd {
  // Below zero means nothing is open, so a descriptor closed by hand must be set back to -1 or the
  // destructor closes it again.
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

// Good for one Run: the counts and created_ build up in the object. created_ is true just while
// the temporary name exists on disk through this pack, and it decides whether a failure has a file
// to remove.
class Packer {
 public:
  Packer(RecordStore& store, const PackFault& fault) : store_(store), fault_(fault) {}

  PackResult Run() {
    const std::string& host = store_.File().HostPath();
    std::size_t slash = host.rfind('/');
    // The root keeps its slash: "/USERS.BBS" gives "/" and "USERS.BBS", while a bare "USERS.BBS"
    // gives "." as its directory.
    dir_path_ = slash == std::string::npos ? "." : host.substr(0, slash == 0 ? 1 : slash);
    name_ = slash == std::string::npos ? host : host.substr(slash + 1);
    std::size_t dot = name_.rfind('.');
    // A dot in first place does not start an extension, so such a name stays whole instead of
    // leaving an empty stem.
    std::string stem = dot == std::string::npos || dot == 0 ? name_ : name_.substr(0, dot);
    // The new names in the case the old one has.
    const bool lower = stem.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos &&
                       stem.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
    temp_name_ = stem + ".$$$";
    result_.backup_name = stem + (lower ? ".bak" : ".BAK");
    // A file already called .$$$ or .BAK would be truncated as the temporary or unlinked as the
    // backup, so it is refused before anything is touched.
    if (temp_name_ == name_ || result_.backup_name == name_) return Fail(dos::kAccessDenied);

    if (Step(PackStep::kLock)) return result_;
    dos::RangeLock whole;
    // The lock object lives until Run returns, so it also covers the rename.
    if (int err = whole.Acquire(store_.File(), 0, 0, dos::LockKind::kExclusive, 0)) {
      return Fail(err);
    }
    // The later names are resolved against this descriptor, so they all mean the same directory
    // even if its path changes meanwhile.
    dir_.fd = open(dir_path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_.fd < 0) return Fail(dos::FromErrno(errno));

    if (Step(PackStep::kCreate)) return result_;
    struct stat st;
    // The new file asks for the old one's permission bits, or 0644 when they cannot be read.
    mode_t mode = fstat(store_.File().Fd(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // O_TRUNC empties a temporary file left behind by an interrupted pack.
    temp_.fd = openat(dir_.fd, temp_name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (temp_.fd < 0) return Fail(dos::FromErrno(errno));
    created_ = true;

    if (Step(PackStep::kWrite)) return result_;
    if (int err = WriteKept()) return Abandon(err);

    if (Step(PackStep::kSync)) return result_;
    if (fsync(temp_.fd) != 0) return Abandon(dos::FromWriteErrno(errno));
    int closing = close(temp_.fd);
    // Cleared before the result is looked at, so that neither Abandon nor the destructor closes
    // the number a second time.
    temp_.fd = -1;
    if (closing != 0 && errno != EINTR) return Abandon(dos::FromWriteErrno(errno));

    if (Step(PackStep::kBackup)) return result_;
    // The directory is still where the file was found (it was not moved or
    // removed while the pack ran).
    if (!dos::SameFile(dir_.fd, dir_path_)) return Abandon(dos::kPathNotFound);
    // The old file keeps its name until the new one takes it: the backup is
    // a second name of it, not a copy.
    if (unlinkat(dir_.fd, result_.backup_name.c_str(), 0) != 0 && errno != ENOENT) {
      return Abandon(dos::FromErrno(errno));
    }
    // linkat refuses a name that exists, which is why the previous backup is unlinked first. From
    // here on the old data has two names, and a later failure leaves both.
    if (linkat(dir_.fd, name_.c_str(), dir_.fd, result_.backup_name.c_str(), 0) != 0) {
      return Abandon(dos::FromErrno(errno));
    }

    if (Step(PackStep::kReplace)) return result_;
    if (!dos::SameFile(dir_.fd, dir_path_)) return Abandon(dos::kPathNotFound);
    if (renameat(dir_.fd, temp_name_.c_str(), dir_.fd, name_.c_str()) != 0) {
      return Abandon(dos::FromErrno(errno));
    }
    // The temporary name is gone with the rename, so there is nothing left to clean up.
    created_ = false;
    fsync(dir_.fd);  // some file systems cannot; the rename itself is done
    return result_;
  }

 private:
  // True (with the result set) when the fault hook fails the step.
  bool Step(PackStep step) {
    // Set before the hook is asked, so an error later in the same step is reported under it too.
    result_.step = step;
    int err = fault_ ? fault_(step) : 0;
    if (err != 0) {
      if (created_) {
        Abandon(err);
      } else {
        Fail(err);
      }
    }
    return err != 0;
  }

  PackResult Fail(int err) {
    result_.error = err;
    return result_;
  }

  // Removes the new file and fails.
  PackResult Abandon(int err = 0) {
    // Zero keeps an error that is already in the result.
    if (err != 0) result_.error = err;
    if (temp_.fd >= 0) {
      close(temp_.fd);
      temp_.fd = -1;
    }
    if (created_) unlinkat(dir_.fd, temp_name_.c_str(), 0);
    created_ = false;
    return result_;
  }

  // Copies the header unchanged, then the records block by block, dropping the marked ones.
  // Returns the first error and leaves the cleaning up to Run, which calls Abandon.
  int WriteKept() {
    IgnoreFileSizeSignal ignore;
    const layout::Layout& layout = store_.Layout();
    std::vector<uint8_t> header(layout.header);
    std::size_t got = 0;
    if (int err = store_.File().ReadAt(0, header.data(), header.size(), got)) return err;
    if (got < header.size()) return dos::kReadPastEnd;
    if (int err = dos::WriteAll(temp_.fd, header.data(), header.size())) return err;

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
        // A layout that names no mark has nothing to drop, so all records read are kept.
        if (deleted && fields::IsSet(*deleted, record)) {
          ++result_.removed;
        } else {
          out.insert(out.end(), record.begin(), record.end());
          ++result_.kept;
        }
      }
      if (int err = dos::WriteAll(temp_.fd, out.data(), out.size())) return err;
    }
    return dos::kOk;
  }

  RecordStore& store_;
  const PackFault& fault_;
  PackResult result_;
  std::string dir_path_, name_, temp_name_;
  Fd dir_, temp_;
  bool created_ = false;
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

// After a read error the return value covers just the blocks before it, so look at err first.
long CountDeleted(const RecordStore& store, int& err) {
  err = 0;
  const layout::Layout& layout = store.Layout();
  const fields::Field* deleted = layout.Get(layout.deleted);
  if (!deleted) return 0;
  const long count = store.Count();
  long marked = 0;
  std::vector<uint8_t> run;
  for (long first = 0; first < count; first += kRunRecords) {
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

PackResult PackFile(RecordStore& store, const PackFault& fault) {
  Packer packer(store, fault);
  return packer.Run();
}

}  // namespace bwq::shell::views
