// DOS text files read in place: code page 437 bytes whose lines end in
// CR LF, LF or a lone CR, and whose text ends at the first Ctrl-Z (26).
//
// Nothing is copied whole and nothing is indexed ahead: lines are found by
// byte offset from wherever the reader is, through a small cache of blocks,
// so the last page of a file of any size is as quick as the first. A run of
// more than kMaxLineBytes bytes without a line end (a binary file, say) is
// cut into lines of kMaxLineBytes from its start, so that walking forward
// and backward meet the same lines (a run longer than the reader looks back,
// 256 KB, is cut so from its start for its first 256 KB only, and at the
// multiples of kMaxLineBytes in the file after that).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bwq::dos {

class TextFile {
 public:
  static constexpr int64_t kMaxLineBytes = 4096;

  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens a host path for reading; "" or why it cannot be read. The first
  // block is read at once (a Ctrl-Z near the start is known then); where
  // the end is to be read next (a log shown from its end), its block is
  // asked of the disk at the same time.
  std::string Open(const std::string& host_path, bool end_next = false);
  void Close();
  // Where the text ends: the file's size, or the first Ctrl-Z read so far.
  int64_t End() const { return end_; }
  // Size of the file when last looked at.
  int64_t FileSize() const { return size_; }
  // The host path it was opened under.
  const std::string& Path() const { return path_; }

  enum class Change { kNone, kGrew, kShrank, kGone };
  // Looks at the file's size again (for a log that grows while it is shown).
  // A file that has been replaced under its name (a log moved aside and
  // begun afresh) is opened again and counts as shrunk; while the new one
  // cannot be opened, the old one stays. One that is not smaller but whose
  // last bytes read are no longer there (truncated and written anew to as
  // many bytes or more between two looks) counts as shrunk too.
  Change Refresh();

  // What the file's name stands for now: the open file, nothing (it was
  // removed; what is open still reads), or another file.
  enum class Name { kSame, kRemoved, kReplaced };
  Name LookAtName() const;

  // Lines are named by the byte offset where they start; the first is 0. The
  // file holds no line when End() is 0; a line end at the end of the text
  // starts no further line.
  int64_t NextLine(int64_t start);  // End() after the last line
  int64_t PrevLine(int64_t start);  // 0 before the first
  int64_t LastLine() { return PrevLine(End()); }
  // The start of the line that holds the byte at offset.
  int64_t LineStartOf(int64_t offset);
  // A line's bytes, without its line end; valid until the next call.
  std::string_view Line(int64_t start);

  // The first place at or after from where needle (code page 437) stands,
  // without regard to case; round the end to the start of the text.
  std::optional<int64_t> Find(std::string_view needle, int64_t from);

  // Up to size bytes of the text from offset (fewer at its end); -1 on a
  // read error.
  long Read(int64_t offset, char* buffer, std::size_t size);
  // The last read error (errno), 0 for none.
  int ReadError() const { return read_error_; }

 private:
  struct Block {
    int64_t number = -1;
    uint64_t used = 0;
    std::string bytes;
  };
  static constexpr int64_t kBlock = 64 * 1024;
  static constexpr int64_t kScanBack = 256 * 1024;
  static constexpr int kBlocks = 4;
  static constexpr int64_t kTail = 256;  // bytes kept from before the end read

  // The bytes of the text from offset to the end of its block (empty at the
  // end); and those from the start of offset's block up to it.
  std::string_view After(int64_t offset);
  std::string_view Before(int64_t offset);
  // Takes over an open descriptor of a regular file.
  void Adopt(int fd, const std::string& host_path, int64_t size);
  const Block& Fetch(int64_t number);
  int ByteAt(int64_t offset);  // -1 past the end
  // Where the run of bytes without a line end that reaches offset starts
  // (looking back kScanBack bytes at most); and the start of the line that
  // holds the byte at offset.
  std::optional<int64_t> RunStart(int64_t offset);
  int64_t PieceStart(int64_t offset);
  std::optional<int64_t> Search(std::string_view folded, int64_t from, int64_t to);
  // Keeps the last bytes of a block read up to the file's end; and whether
  // the file still holds them where they were read.
  void KeepTail(const Block& b);
  bool TailStillThere();

  int fd_ = -1;
  std::string path_;
  int64_t size_ = 0;
  int64_t end_ = 0;
  int64_t ctrl_z_ = -1;  // the first Ctrl-Z read, -1 for none yet
  bool end_next_ = false;
  uint64_t clock_ = 0;
  int read_error_ = 0;
  Block blocks_[kBlocks];
  std::string tail_;  // the last bytes read before the end, from tail_at_
  int64_t tail_at_ = 0;
  std::string line_;
};

}  // namespace bwq::dos
