/*
 * Turns record indexes into byte offsets through the layout and moves fixed-size records between a
 * shared file and memory. Open comes first; the other calls work on the file it leaves open.
 * ChangeField and Append keep one order: refuse a file opened for reading, take the lock, check
 * that the name still means this file, then read or count afresh and write. Errors come back as
 * numbers, 0 for success, and OpenFailure words those of Open.
 */
#include "shell/views/record_store.h"

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"

namespace bwq::shell::views {

int RecordStore::Open(bool writable, std::string_view dos_dir) {
  std::string path(dos_dir);
  // Adds a separator just where one is missing: C:\BW becomes C:\BW\, while C: stays bare, so the
  // name is looked up in that drive's current directory.
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') {
    path += '\\';
  }
  path += layout_.file;
  int err = file_.Open(path, writable);
  if (err == dos::kAccessDenied && dos::CheckPlainFile(path) == dos::kAccessDenied) {
    return kNotPlainFile;
  }
  if (err != 0) return err;
  int64_t size = 0;
  if (file_.Size(size) == 0 && static_cast<uint64_t>(size) < layout_.header) {
    file_.Close();
    return kHeaderPastEnd;
  }
  return dos::kOk;
}

std::string OpenFailure(const std::string& name, int err) {
  switch (err) {
    case dos::kFileNotFound:
      return name + " is not there.";
    case dos::kPathNotFound:
      return "The directory of " + name + " is not there.";
    case dos::kAccessDenied:
      return name + " cannot be opened: access denied.";
    case kNotPlainFile:
      return name + " is not a plain file: not opened.";
    case kHeaderPastEnd:
      return name + " is shorter than its layout's header.";
    default:
      return name + " cannot be opened (DOS error " + std::to_string(err) + ").";
  }
}

long RecordStore::Count() const {
  int64_t size = 0;
  if (file_.Size(size) != 0 || size < 0 || static_cast<uint64_t>(size) < layout_.header) return 0;
  // A partial last record is dropped: a header of 128, records of 100 and a file of 350 bytes give
  // 222 / 100 = 2. The test above keeps the unsigned subtraction from wrapping.
  return static_cast<long>((static_cast<uint64_t>(size) - layout_.header) / layout_.record_size);
}

bool RecordStore::StillNamed() const {
  return dos::SameFile(file_.Fd(), file_.HostPath());
}

int RecordStore::Read(long index, Record& record) const {
  const int64_t offset = OffsetOf(index);
  if (offset < 0) return dos::kReadPastEnd;
  Record fresh(layout_.record_size);
  std::size_t done = 0;
  int err = file_.ReadAt(offset, fresh.data(), fresh.size(), done);
  if (err != 0) return err;
  if (done < fresh.size()) return dos::kReadPastEnd;
  // Swapped in after a full read, so record keeps its old bytes on each error return.
  record.swap(fresh);
  return dos::kOk;
}

int RecordStore::ReadRun(long first, long count, std::vector<uint8_t>& buffer, long& done,
                         std::size_t room_after) const {
  done = 0;
  const int64_t offset = OffsetOf(first);
  // Stands before the offset test because OffsetOf gives -1 for a negative first too; that is an
  // empty run, not an error.
  if (first < 0 || count <= 0) return dos::kOk;
  if (offset < 0) return dos::kReadPastEnd;
  const std::size_t size = static_cast<std::size_t>(count) * layout_.record_size;
  buffer.resize(size + room_after);
  std::size_t bytes = 0;
  int err = file_.ReadAt(offset, buffer.data(), size, bytes);
  done = static_cast<long>(bytes / layout_.record_size);
  return err;
}

int RecordStore::Lock(long index, dos::LockKind kind, int wait_ms, dos::RangeLock& lock,
                      const dos::LockWaitHook& waiting) const {
  const int64_t offset = OffsetOf(index);
  if (offset < 0) return dos::kReadPastEnd;
  return lock.Acquire(file_, offset, static_cast<int64_t>(layout_.record_size), kind, wait_ms,
                      waiting);
}

int RecordStore::ChangeField(long index, const fields::Field& field,
                             const std::function<bool(std::span<uint8_t>)>& edit, int wait_ms,
                             const dos::LockWaitHook& waiting) {
  if (!file_.Writable()) return dos::kAccessDenied;
  dos::RangeLock lock;
  int err = Lock(index, dos::LockKind::kExclusive, wait_ms, lock, waiting);
  if (err != 0) return err;
  Record record;
  // Asked once the lock is held, since the file may be replaced during the wait and a write would
  // then go into the old one.
  if (!StillNamed()) return kFileReplaced;
  err = Read(index, record);
  if (err != 0) return err;
  if (!edit(record)) return dos::kOk;
  // Changes that edit made outside the field are not written.
  return file_.WriteAt(OffsetOf(index) + static_cast<int64_t>(field.offset),
                       record.data() + field.offset, field.size);
}

int RecordStore::Append(std::span<const uint8_t> record, long& index, int wait_ms,
                        const dos::LockWaitHook& waiting) {
  if (!file_.Writable()) return dos::kAccessDenied;
  if (record.size() != layout_.record_size) return dos::kAccessDenied;
  // The end of the file, however far another node's append takes it.
  dos::RangeLock lock;
  const int64_t end = OffsetOf(Count());
  if (end < 0) return dos::kDiskFull;
  int err = lock.Acquire(file_, end, 0, dos::LockKind::kExclusive, wait_ms, waiting);
  if (err != 0) return err;
  if (!StillNamed()) return kFileReplaced;
  // Counted again under the lock: if another node raised the count from 5 to 6 during the wait,
  // this record becomes number 6, not 5.
  index = Count();
  const int64_t at = OffsetOf(index);
  if (at < 0) return dos::kDiskFull;
  return file_.WriteAt(at, record.data(), record.size());
}

}  // namespace bwq::shell::views
