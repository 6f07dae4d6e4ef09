// The records of a board data file, as its layout describes them: counted,
// read one at a time or in runs, changed one field at a time under the
// record's lock, and added at the end.
//
// Every change locks the record's bytes, reads the record again and writes
// back the changed field's bytes only, so two nodes that change different
// records, or different fields of one record, never undo each other.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/locks.h"
#include "platform/dos/shared_file.h"
#include "shell/views/formats/layout.h"

namespace bwq::shell::views {

using Record = std::vector<uint8_t>;

// Not a DOS error: the file open is no longer the one its name names (it
// was packed or replaced by another node meanwhile); nothing was written.
constexpr int kFileReplaced = 1000;
// Not DOS errors either, for the sysop's message: the name is a FIFO, a
// device or a directory, not a file; the file is shorter than the header
// its layout gives.
constexpr int kNotPlainFile = 1001;
constexpr int kHeaderPastEnd = 1002;

class RecordStore {
 public:
  explicit RecordStore(const layout::Layout& layout) : layout_(layout) {}

  // Opens the layout's file in the current directory, or in dos_dir when
  // one is given; for reading only unless writable. Only a plain file is
  // opened (kNotPlainFile), and only one that holds the layout's header
  // (kHeaderPastEnd).
  int Open(bool writable, std::string_view dos_dir = {});
  bool Writable() const { return file_.Writable(); }
  const layout::Layout& Layout() const { return layout_; }
  dos::SharedFile& File() { return file_; }

  // Whole records after the header, as the file holds them now.
  long Count() const;
  // Where record index starts; -1 for a negative index or one past what a
  // file can hold.
  int64_t OffsetOf(long index) const {
    if (index < 0) return -1;
    auto offset = layout::RecordOffset(layout_, static_cast<uint64_t>(index));
    return offset ? static_cast<int64_t>(*offset) : -1;
  }

  // Reads record index for showing it (no lock); 100 past the end.
  int Read(long index, Record& record) const;
  // Reads up to count records from first into buffer (count * record size
  // bytes, and room_after bytes more that are not read into); done = whole
  // records read.
  int ReadRun(long first, long count, std::vector<uint8_t>& buffer, long& done,
              std::size_t room_after = 0) const;
  // Takes the lock of record index with the bounded wait.
  int Lock(long index, dos::LockKind kind, int wait_ms, dos::RangeLock& lock,
           const dos::LockWaitHook& waiting = {}) const;

  // Changes one field of record index: locks the record, reads it again,
  // lets edit change the fresh bytes (false: leave it), and writes the
  // field's bytes back. kLockViolation when another node holds the record,
  // kFileReplaced when the name now names another file; nothing is written
  // then. waiting is told while the lock is waited for (and may give up).
  int ChangeField(long index, const fields::Field& field,
                  const std::function<bool(std::span<uint8_t>)>& edit,
                  int wait_ms = dos::kRecordLockWaitMs, const dos::LockWaitHook& waiting = {});
  // Adds record at the end; index = its number.
  int Append(std::span<const uint8_t> record, long& index, int wait_ms = dos::kRecordLockWaitMs,
             const dos::LockWaitHook& waiting = {});

 private:
  // The file open is still the one of its name.
  bool StillNamed() const;

  const layout::Layout& layout_;
  dos::SharedFile file_;
};

// What the sysop is told when name cannot be opened with DOS error err.
std::string OpenFailure(const std::string& name, int err);

}  // namespace bwq::shell::views
