#include "shell/views/pack.h"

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

// Whether an error of link(2) says that the file system (or its policy)
// gives no hard link here, so that a copy must stand in for one.
bool LinksRefused(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS;
}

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
    if (int err = dir_.Open(dir_path_)) return Fail(err);
    mode_ = dos::PermissionsOf(store_.File().Fd(), 0644);

    if (Step(PackStep::kCreate)) return result_;
    dos::ReplacementFile packed;
    if (int err = packed.OpenIn(dir_, name_, stem_, mode_, fs_.unnamed_files)) return Fail(err);

    if (Step(PackStep::kWrite)) return result_;
    if (int err = WriteKept(packed)) return Fail(err);

    if (Step(PackStep::kSync)) return result_;
    if (int err = packed.Sync()) return Fail(err);

    if (Step(PackStep::kBackup)) return result_;
    // The directory is still where the file was found (it was not moved or
    // removed while the pack ran).
    if (!dir_.StillAt(dir_path_)) return Fail(dos::kPathNotFound);
    if (int err = KeepBackup()) return Fail(err);

    if (Step(PackStep::kReplace)) return result_;
    if (!dir_.StillAt(dir_path_)) return Fail(dos::kPathNotFound);
    if (int err = packed.Commit()) return Fail(err);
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
    for (int n = 0;; ++n) {
      const std::string candidate = stem_ + ".$B" + static_cast<char>('0' + n);
      int linked = fs_.link ? fs_.link(dir_.Fd(), name_.c_str(), candidate.c_str())
                            : dir_.Link(name_, candidate);
      if (linked == 0) {
        if (int err = dir_.Rename(candidate, result_.backup_name)) {
          dir_.Remove(candidate);
          return err;
        }
        return dos::kOk;
      }
      if (errno == EEXIST && n < 9) continue;
      if (!LinksRefused(errno)) return dos::FromErrno(errno);
      dos::ReplacementFile copy;
      if (int err = copy.OpenIn(dir_, result_.backup_name, stem_, mode_, fs_.unnamed_files)) {
        return err;
      }
      if (int err = CopyOld(copy)) return err;
      return copy.Commit();
    }
  }

  // The old file's bytes, as they are, to the new file.
  int CopyOld(dos::ReplacementFile& to) {
    int64_t size = 0;
    if (int err = store_.File().Size(size)) return err;
    return CopyBytes(0, size, to);
  }

  // Bytes [from, from + count) of the old file to the new one, a block at a
  // time.
  int CopyBytes(int64_t from, int64_t count, dos::ReplacementFile& to) {
    std::vector<uint8_t> block(static_cast<std::size_t>(std::min<int64_t>(count, kCopyBlock)));
    for (int64_t at = from; at < from + count;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<int64_t>(from + count - at, kCopyBlock));
      std::size_t got = 0;
      if (int err = store_.File().ReadAt(at, block.data(), want, got)) return err;
      if (got < want) return dos::kReadPastEnd;
      if (int err = to.Write(block.data(), got)) return err;
      at += static_cast<int64_t>(got);
    }
    return dos::kOk;
  }

  int WriteKept(dos::ReplacementFile& to) {
    dos::FileSizeSignalIgnored ignore;
    const layout::Layout& layout = store_.Layout();
    if (int err = CopyBytes(0, static_cast<int64_t>(layout.header), to)) return err;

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
      if (int err = to.Write(out.data(), out.size())) return err;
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
  dos::HeldDirectory dir_;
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
