// Files of fixed-size records and untyped block files, as DOS programs use
// them. Every call returns 0 or a DOS error number (dos_error.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sigaction;

namespace bwq::dos {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();  // closes
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file for reading and writing (fails when missing).
  int OpenExisting(std::string_view dos_name, std::size_t record_size);
  // Creates the file, or truncates an existing one, for reading and writing.
  int Create(std::string_view dos_name, std::size_t record_size);
  bool IsOpen() const { return fd_ >= 0; }
  // Moves to record position p (0-based); p may be the record count.
  int Seek(long p);
  long Position() const { return position_; }
  // Reads the record at the position and advances; a short or missing
  // record is error 100 and leaves the position unchanged.
  int Read(uint8_t* record);
  // Reads up to count records from the position in one call; whole = the
  // records that came whole, which the position advances by. A file that
  // ends sooner is no error here: reading on with Read reports it.
  int ReadAhead(uint8_t* records, long count, long& whole);
  // Writes the record at the position and advances (at count: appends).
  int Write(const uint8_t* record);
  // Whole records in the file (size div record size).
  int Count(long& count) const;
  int Close();
  int Fd() const { return fd_; }
  std::size_t RecordSize() const { return record_size_; }
  // The host path the file was opened under.
  const std::string& HostPath() const { return host_path_; }

  // Whether the name the file was opened under still leads to the open file:
  // kRemoved when the name is gone (or the file has no name left), kReplaced
  // when another file took it.
  enum class Presence { kInPlace, kRemoved, kReplaced };
  Presence StillInPlace() const;

  template <class Record>
  int ReadRecord(Record& r) {
    return Read(r.bytes.data());
  }
  template <class Record>
  int WriteRecord(const Record& r) {
    return Write(r.bytes.data());
  }

 private:
  int fd_ = -1;
  std::size_t record_size_ = 0;
  long position_ = 0;
  std::string host_path_;
};

// An untyped file read and written in blocks.
class BlockFile {
 public:
  BlockFile() = default;
  ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  int OpenExisting(std::string_view dos_name);  // reading and writing
  int OpenRead(std::string_view dos_name);      // reading only
  int Create(std::string_view dos_name);        // create or truncate
  bool IsOpen() const { return fd_ >= 0; }
  // Reads up to size bytes; done = bytes read (0 at the end).
  int Read(uint8_t* buffer, std::size_t size, std::size_t& done);
  // Writes size bytes; a short write is error 101.
  int Write(const uint8_t* buffer, std::size_t size);
  int Close();
  // The host descriptor, for identity checks; -1 when closed.
  int Fd() const { return fd_; }
  const std::string& HostPath() const { return host_path_; }

 private:
  int fd_ = -1;
  std::string host_path_;
};

// A directory held open, so that the names made, linked and renamed in it
// are made in the very directory even when it is moved meanwhile.
class HeldDirectory {
 public:
  HeldDirectory() = default;
  ~HeldDirectory();
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  // 0 or the DOS error.
  int Open(const std::string& host_path);
  int Fd() const { return fd_; }
  // Whether host_path still names this directory.
  bool StillAt(const std::string& host_path) const;
  // Makes to a second name of the file from, as linkat(2) does: 0, or -1
  // with errno.
  int Link(const std::string& from, const std::string& to) const;
  // Renames from over to; 0 or the DOS error.
  int Rename(const std::string& from, const std::string& to) const;
  void Remove(const std::string& name) const;
  // Puts the directory's changes on the disk (where the file system can).
  void Sync() const;

 private:
  int fd_ = -1;
};

// A file that takes the place of another only once it is complete: it is
// written beside the destination under a name of its own and renamed over
// it once it is on the disk. One that is not committed is removed when the
// object goes, and the destination is as it was.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Begins the replacement of dos_name, which may exist: then only a file
  // that may be written to is replaced (5 otherwise, as DOS refuses to
  // overwrite a read-only file), its permissions and, where this user may
  // give a file away, its owner are kept, and through a symbolic link the
  // file it names is replaced, in its own directory.
  int Open(std::string_view dos_name);
  // Begins the replacement of name in the held directory (which must stay
  // held until the commit) by a file with the permissions mode. Where the
  // file system has them and unnamed is asked, it is an unnamed file that
  // gets its name only at the commit, so that nothing is left behind
  // whatever fails (a directory turned read-only included); elsewhere it is
  // created as stem.$$$, else stem.$01 to stem.$99, and nothing that stands
  // there, a symbolic link least of all, is opened.
  int OpenIn(const HeldDirectory& dir, std::string name, std::string stem, mode_t mode,
             bool unnamed);
  // Writes size bytes; a short write is error 101.
  int Write(const uint8_t* buffer, std::size_t size);
  // Moves the rest of source, from its position to its end, into the file
  // inside the kernel (copy_file_range), without the bytes passing through
  // the program. whole tells whether all of it went; when the kernel or the
  // file system does not copy this way, both positions stand after what did
  // go and the caller copies the rest itself. A failed write (disk full) is
  // its DOS error, as from Write.
  int CopyFrom(const BlockFile& source, bool& whole);
  // Puts the file on the disk (the commit does it when not done before).
  int Sync();
  // Puts the complete file in place of the destination.
  int Commit();

 private:
  int Name();
  // Counts n more bytes written, and once a piece of them has gathered,
  // has the disk start writing it while the program goes on: the sync
  // before the rename then waits only for the last piece.
  void Wrote(std::size_t n);

  int dir_ = -1;  // AT_FDCWD, or the held directory the names are in
  bool held_ = false;
  std::string target_;
  std::string temp_;  // empty for an unnamed file
  std::string stem_;
  int fd_ = -1;
  bool synced_ = false;
  int64_t written_ = 0;  // bytes written
  int64_t handed_ = 0;   // of them, the bytes the disk was given to write
};

// While it lives, a write past the process's file-size limit fails as a full
// disk (EFBIG) instead of raising SIGXFSZ, which would end the program with
// the terminal not given back.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored();
  ~FileSizeSignalIgnored();
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  std::unique_ptr<struct sigaction> saved_;
};

// The permission bits of the file open on fd; fallback when they cannot be
// had.
mode_t PermissionsOf(int fd, mode_t fallback);

// Whether ReplacementFile::CopyFrom asks the kernel at all (on unless
// told): off, every copy goes through the program's own buffer, for tests
// of that path and for measuring one against the other.
void UseKernelCopy(bool use);

// Writes all size bytes to the host descriptor fd; a write that puts nothing
// on the disk is error 101.
int WriteAll(int fd, const uint8_t* buffer, std::size_t size);
// The same at a byte offset, leaving the descriptor's own position alone.
int WriteAllAt(int fd, int64_t offset, const uint8_t* buffer, std::size_t size);
// Reads from a byte offset until size bytes are in or the file ends; done
// says how many came.
int ReadAllAt(int fd, int64_t offset, uint8_t* buffer, std::size_t size, std::size_t& done);

// Opens host_path with flags (O_CLOEXEC and O_NOCTTY added) without waiting
// on it: what is not a plain file (a FIFO, a device, a directory) is refused
// with 5, where a blocking open would wait for a FIFO's writer for ever.
// fd = the descriptor, in blocking mode; 0 or the DOS error.
int OpenPlainFile(const std::string& host_path, int flags, int& fd);
// 0 when dos_name names an existing plain file; else the name's DOS error,
// or 5 for a directory, a device or a FIFO.
int CheckPlainFile(std::string_view dos_name);
// True when the file can be opened for reading and writing (DOS's existence
// test); the file is closed again.
bool CanOpenReadWrite(std::string_view dos_name);
// True when any file or directory of that name exists, whatever its rights.
bool Exists(std::string_view dos_name);
int Erase(std::string_view dos_name);
// Refused (5) when new_name already exists, as DOS does; 17 across devices.
int Rename(std::string_view old_name, std::string_view new_name);

// Whether two names are one file on the host (one device and inode): the
// same name in another letter case, a relative against a full path, a link,
// or another drive letter mapped onto the same directory all are. False
// when either does not exist.
bool SameFile(const std::string& host_a, const std::string& host_b);
// Whether host_path names the very file (or directory) open on fd; false
// when fd is not open or the name does not exist.
bool SameFile(int fd, const std::string& host_path);
// Whether dos_name names an existing file that is the very file open.
bool SameFile(const BlockFile& open, std::string_view dos_name);

// Directories. A path starting with a drive letter and a colon also makes
// that drive current.
int ChangeDir(std::string_view dos_path);
int MakeDir(std::string_view dos_path);
int RemoveDir(std::string_view dos_path);
// The current directory as a host path.
std::string CurrentHostDir();
// While kept (a program's start, up to its first wait for a key), the
// host's current directory is asked once and remembered for the names
// resolved after. Every change of directory made here forgets it; a
// program started ends the keeping.
void KeepCurrentDirectory(bool keep);

}  // namespace bwq::dos
