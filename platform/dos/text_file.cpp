#include "platform/dos/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos/case_fold.h"
#include "platform/dos/files.h"

namespace bwq::dos {
namespace {

constexpr char kCtrlZ = 26;

bool IsBreak(int c) {
  return c == '\r' || c == '\n';
}

bool SameFolded(const char* hay, std::string_view folded) {
  for (std::size_t j = 0; j < folded.size(); ++j) {
    if (UpperCase(static_cast<uint8_t>(hay[j])) != static_cast<uint8_t>(folded[j])) return false;
  }
  return true;
}

// The first place in hay[0, n) where folded starts (its whole length inside
// hay), or n.
std::size_t FindFolded(const char* hay, std::size_t n, std::string_view folded) {
  const std::size_t m = folded.size();
  if (m == 0 || n < m) return n;
  const uint8_t f = static_cast<uint8_t>(folded.front());
  const uint8_t l = static_cast<uint8_t>(folded.back());
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: those whose first and last bytes both match
  // are compared in full.
  const __m128i f1 = _mm_set1_epi8(static_cast<char>(f));
  const __m128i f2 = _mm_set1_epi8(static_cast<char>(OtherCase(f)));
  const __m128i l1 = _mm_set1_epi8(static_cast<char>(l));
  const __m128i l2 = _mm_set1_epi8(static_cast<char>(OtherCase(l)));
  for (; i + m - 1 + 16 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
    __m128i hit = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, f1), _mm_cmpeq_epi8(a, f2)),
                                _mm_or_si128(_mm_cmpeq_epi8(b, l1), _mm_cmpeq_epi8(b, l2)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    while (mask != 0) {
      unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (SameFolded(hay + i + bit, folded)) return i + bit;
      mask &= mask - 1;
    }
  }
#endif
  for (; i + m <= n; ++i) {
    if (UpperCase(static_cast<uint8_t>(hay[i])) == f && SameFolded(hay + i, folded)) return i;
  }
  return n;
}

}  // namespace

TextFile::~TextFile() {
  Close();
}

namespace {

// A descriptor of host_path opened for reading, or -1 and why not.
int OpenRegular(const std::string& host_path, int64_t& size, std::string& why) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO, which is then
  // turned away below as not regular.
  int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "it is a directory" : "not a regular file";
  } else {
    size = st.st_size;
    return fd;
  }
  close(fd);
  return -1;
}

}  // namespace

std::string TextFile::Open(const std::string& host_path, bool end_next) {
  Close();
  end_next_ = end_next;
  std::string why;
  int64_t size = 0;
  int fd = OpenRegular(host_path, size, why);
  if (fd < 0) return why;
  Adopt(fd, host_path, size);
  if (read_error_ != 0) {
    why = std::strerror(read_error_);
    Close();
    return why;
  }
  return {};
}

void TextFile::Adopt(int fd, const std::string& host_path, int64_t size) {
  Close();
  fd_ = fd;
  path_ = host_path;
  size_ = end_ = size;
  ctrl_z_ = -1;
  read_error_ = 0;
  // The end's block, and the one before it for a last page that reaches
  // back into it, are on their way from the disk while the first is read.
  if (end_next_ && size_ > kBlock) {
    const int64_t from = std::max(kBlock, ((size_ - 1) / kBlock - 1) * kBlock);
    posix_fadvise(fd_, from, size_ - from, POSIX_FADV_WILLNEED);
  }
  // A Ctrl-Z near the start is known at once (an "empty" text shows so).
  if (size_ > 0) Fetch(0);
}

void TextFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  size_ = end_ = 0;
  ctrl_z_ = -1;
  for (Block& b : blocks_) b = Block{};
  tail_.clear();
}

void TextFile::KeepTail(const Block& b) {
  const int64_t at = b.number * kBlock;
  const auto got = static_cast<int64_t>(b.bytes.size());
  // The bytes of a block that ends where the kept ones begin go before them.
  auto take = [&](const Block& from) {
    const auto have = static_cast<int64_t>(from.bytes.size());
    const int64_t n = std::min(kTail - static_cast<int64_t>(tail_.size()), have);
    tail_.insert(0, from.bytes, static_cast<std::size_t>(have - n), static_cast<std::size_t>(n));
    tail_at_ -= n;
  };
  if (got > 0 && at + got == size_) {
    tail_.clear();
    tail_at_ = size_;
    take(b);
    // A short last block: the rest from the one before it, where that is
    // at hand already or read later (the last page mostly reaches back).
    for (const Block& before : blocks_) {
      if (before.number == b.number - 1 && before.bytes.size() == kBlock && tail_at_ == at) {
        take(before);
      }
    }
  } else if (!tail_.empty() && static_cast<int64_t>(tail_.size()) < kTail && at + got == tail_at_ &&
             got == kBlock) {
    take(b);
  }
}

bool TextFile::TailStillThere() {
  if (tail_.empty()) return true;
  char now[kTail];
  ssize_t r;
  do {
    r = pread(fd_, now, tail_.size(), tail_at_);
  } while (r < 0 && errno == EINTR);
  return r == static_cast<ssize_t>(tail_.size()) &&
         std::memcmp(now, tail_.data(), tail_.size()) == 0;
}

TextFile::Name TextFile::LookAtName() const {
  if (SameFile(fd_, path_)) return Name::kSame;
  struct stat named;
  if (stat(path_.c_str(), &named) != 0) return errno == ENOENT ? Name::kRemoved : Name::kSame;
  return Name::kReplaced;
}

TextFile::Change TextFile::Refresh() {
  if (fd_ < 0) return Change::kGone;
  struct stat st;
  if (fstat(fd_, &st) != 0) return Change::kGone;
  // A log moved aside and begun afresh under its name: the new one is read.
  if (LookAtName() == Name::kReplaced) {
    std::string why;
    int64_t size = 0;
    int fd = OpenRegular(path_, size, why);
    if (fd >= 0) {
      std::string path = path_;
      Adopt(fd, path, size);
      return Change::kShrank;
    }
  }
  int64_t old_size = size_;
  // Truncated and written anew to as many bytes or more between two looks:
  // read afresh, as a truncated file is.
  const bool rewritten = st.st_size >= old_size && !TailStillThere();
  if (st.st_size == old_size && !rewritten) return Change::kNone;
  size_ = st.st_size;
  if (size_ < old_size || rewritten) {
    for (Block& b : blocks_) b = Block{};
    if (ctrl_z_ >= size_ || rewritten) ctrl_z_ = -1;
    tail_.clear();
    end_ = ctrl_z_ >= 0 ? ctrl_z_ : size_;
    return Change::kShrank;
  }
  // The block that held the old end was short; it is read again.
  for (Block& b : blocks_) {
    if (b.number >= old_size / kBlock) b = Block{};
  }
  if (ctrl_z_ >= 0) return Change::kNone;  // the text ended before the new bytes
  end_ = size_;
  return Change::kGrew;
}

const TextFile::Block& TextFile::Fetch(int64_t number) {
  Block* victim = &blocks_[0];
  for (Block& b : blocks_) {
    if (b.number == number) {
      b.used = ++clock_;
      return b;
    }
    if (b.used < victim->used) victim = &b;
  }
  Block& b = *victim;
  b.number = number;
  b.used = ++clock_;
  b.bytes.resize(static_cast<std::size_t>(kBlock));
  int64_t at = number * kBlock;
  std::size_t want = static_cast<std::size_t>(std::clamp<int64_t>(size_ - at, 0, kBlock));
  std::size_t got = 0;
  while (got < want) {
    ssize_t r = pread(fd_, b.bytes.data() + got, want - got, at + static_cast<int64_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r < 0) read_error_ = errno;
      break;
    }
    got += static_cast<std::size_t>(r);
  }
  b.bytes.resize(got);
  if (const void* z = std::memchr(b.bytes.data(), kCtrlZ, got)) {
    int64_t pos = at + (static_cast<const char*>(z) - b.bytes.data());
    if (ctrl_z_ < 0 || pos < ctrl_z_) ctrl_z_ = pos;
  }
  KeepTail(b);
  // A file that reads short (shrunk, or failing) ends where its bytes end.
  int64_t readable = at + static_cast<int64_t>(got);
  end_ = std::min(size_, ctrl_z_ >= 0 ? ctrl_z_ : size_);
  if (got < want) end_ = std::min(end_, readable);
  return b;
}

std::string_view TextFile::After(int64_t offset) {
  if (offset < 0 || offset >= end_) return {};
  const Block& b = Fetch(offset / kBlock);
  int64_t base = b.number * kBlock;
  // Worked out after Fetch, which may just have lowered end_; hence the second check for an empty
  // view below.
  int64_t stop = std::min<int64_t>(static_cast<int64_t>(b.bytes.size()), end_ - base);
  int64_t from = offset - base;
  if (from >= stop) return {};
  return std::string_view(b.bytes).substr(static_cast<std::size_t>(from),
                                          static_cast<std::size_t>(stop - from));
}

std::string_view TextFile::Before(int64_t offset) {
  offset = std::min(offset, end_);
  if (offset <= 0) return {};
  // The byte before offset picks the block, so an offset on a block boundary gives the block
  // before it, not an empty view.
  const Block& b = Fetch((offset - 1) / kBlock);
  int64_t base = b.number * kBlock;
  int64_t stop = std::min({static_cast<int64_t>(b.bytes.size()), end_ - base, offset - base});
  if (stop <= 0) return {};
  return std::string_view(b.bytes).substr(0, static_cast<std::size_t>(stop));
}

int TextFile::ByteAt(int64_t offset) {
  std::string_view v = After(offset);
  return v.empty() ? -1 : static_cast<uint8_t>(v.front());
}

int64_t TextFile::NextLine(int64_t start) {
  if (start >= end_) return end_;
  // A line end within kMaxLineBytes + 1 bytes ends the line (one right after
  // a full line still belongs to it); else the line is cut. A piece of a run
  // longer than the look back ends at the next multiple of the limit.
  int64_t cut = start + kMaxLineBytes;
  if (start > 0 && !IsBreak(ByteAt(start - 1)) && !RunStart(start)) {
    cut = (start / kMaxLineBytes + 1) * kMaxLineBytes;
  }
  int64_t pos = start;
  while (pos <= cut && pos < end_) {
    std::string_view v = After(pos);
    if (v.empty()) break;
    std::size_t limit = std::min<std::size_t>(v.size(), static_cast<std::size_t>(cut - pos + 1));
    auto stop = v.begin() + static_cast<std::ptrdiff_t>(limit);
    auto it = std::find_if(v.begin(), stop, [](char c) { return c == '\r' || c == '\n'; });
    if (it != stop) {
      int64_t p = pos + (it - v.begin());
      if (*it == '\r' && ByteAt(p + 1) == '\n') return std::min(p + 2, end_);
      return std::min(p + 1, end_);
    }
    pos += static_cast<int64_t>(limit);
  }
  return std::min(cut, end_);
}

std::optional<int64_t> TextFile::RunStart(int64_t offset) {
  const int64_t floor = std::max<int64_t>(0, offset - kScanBack);
  int64_t pos = offset;
  while (pos > floor) {
    std::string_view v = Before(pos);
    if (v.empty()) break;
    std::size_t take = std::min<std::size_t>(v.size(), static_cast<std::size_t>(pos - floor));
    std::string_view tail = v.substr(v.size() - take);
    // The last CR or LF, each found at memory speed.
    const auto* lf = static_cast<const char*>(memrchr(tail.data(), '\n', tail.size()));
    const auto* cr = static_cast<const char*>(memrchr(tail.data(), '\r', tail.size()));
    const char* last = !lf ? cr : !cr ? lf : std::max(lf, cr);
    if (last != nullptr) return pos - static_cast<int64_t>(take) + (last - tail.data()) + 1;
    pos -= static_cast<int64_t>(take);
  }
  if (floor == 0) return 0;
  return std::nullopt;
}

int64_t TextFile::PieceStart(int64_t offset) {
  // A run longer than the look back reaches is cut at multiples of the line
  // limit in the file instead.
  // The pieces counted from the run's start end kScanBack bytes into it;
  // the first piece after them is the rest up to a multiple.
  std::optional<int64_t> run = RunStart(offset);
  if (run) return *run + ((offset - *run) / kMaxLineBytes) * kMaxLineBytes;
  const int64_t multiple = (offset / kMaxLineBytes) * kMaxLineBytes;
  if (std::optional<int64_t> from = RunStart(multiple)) return *from + kScanBack;
  return multiple;
}

int64_t TextFile::PrevLine(int64_t start) {
  start = std::min(start, end_);
  if (start <= 0) return 0;
  // e: where the content of the line before ends.
  int64_t e = start;
  int c = ByteAt(start - 1);
  if (c == '\n') {
    e = (start >= 2 && ByteAt(start - 2) == '\r') ? start - 2 : start - 1;
  } else if (c == '\r') {
    e = start - 1;
  }
  if (e <= 0) return 0;
  std::optional<int64_t> run = RunStart(e);
  // In "ab\r\n\r\ncd", PrevLine(6) strips the pair at 4, finds a break just before 4 and returns
  // 4.
  if (run && *run == e) return e;  // an empty line
  // e - 1 and not e: with a limit of 100, a run from 0 of exactly 100 bytes gives PieceStart(100)
  // = 100, its end, but PieceStart(99) = 0, its start.
  return PieceStart(e - 1);
}

int64_t TextFile::LineStartOf(int64_t offset) {
  offset = std::clamp<int64_t>(offset, 0, end_);
  return PieceStart(offset);
}

// Gathers the line into line_, since it may span blocks and a cached view would not last. The view
// returned holds until the next call.
std::string_view TextFile::Line(int64_t start) {
  line_.clear();
  int64_t next = NextLine(start);
  int64_t pos = start;
  while (pos < next) {
    std::string_view v = After(pos);
    if (v.empty()) break;
    std::size_t take = std::min<std::size_t>(v.size(), static_cast<std::size_t>(next - pos));
    line_.append(v.substr(0, take));
    pos += static_cast<int64_t>(take);
  }
  while (!line_.empty() && IsBreak(static_cast<uint8_t>(line_.back()))) line_.pop_back();
  return line_;
}

long TextFile::Read(int64_t offset, char* buffer, std::size_t size) {
  if (fd_ < 0) return -1;
  if (offset >= end_) return 0;
  size = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(size), end_ - offset));
  std::size_t got = 0;
  while (got < size) {
    ssize_t r = pread(fd_, buffer + got, size - got, offset + static_cast<int64_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      read_error_ = errno;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  // Bytes that were never fetched may hold a Ctrl-Z, so Read has to look for it too; lowering end_
  // tells the other methods.
  if (const void* z = std::memchr(buffer, kCtrlZ, got)) {
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(z) - buffer);
    int64_t pos = offset + static_cast<int64_t>(at);
    if (ctrl_z_ < 0 || pos < ctrl_z_) ctrl_z_ = pos;
    end_ = std::min(end_, pos);
    got = at;
  }
  return static_cast<long>(got);
}

// Finds a match that starts in [from, to). It may end up to m - 1 bytes past to, which is why the
// read reaches that far.
std::optional<int64_t> TextFile::Search(std::string_view folded, int64_t from, int64_t to) {
  const std::size_t m = folded.size();
  constexpr std::size_t kChunk = 256 * 1024;
  std::string buffer(kChunk + m, '\0');
  int64_t pos = from;
  while (pos < to && pos < end_) {
    std::size_t want = static_cast<std::size_t>(
        std::min<int64_t>(static_cast<int64_t>(kChunk + m - 1),
                          std::min(end_, to + static_cast<int64_t>(m) - 1) - pos));
    long got = Read(pos, buffer.data(), want);
    if (got <= 0) return std::nullopt;
    std::size_t n = static_cast<std::size_t>(got);
    std::size_t at = FindFolded(buffer.data(), n, folded);
    if (at < n && pos + static_cast<int64_t>(at) < to) return pos + static_cast<int64_t>(at);
    // Too little left for a match; going on would also wrap n - m + 1 below.
    if (n < m) return std::nullopt;
    // Keeps the last m - 1 bytes for the next round, so a match across two chunks is seen whole:
    // with m = 5 a full read is 262148 bytes and pos moves 262144.
    pos += static_cast<int64_t>(n - m + 1);
  }
  return std::nullopt;
}

std::optional<int64_t> TextFile::Find(std::string_view needle, int64_t from) {
  if (needle.empty()) return std::nullopt;
  std::string folded(needle);
  for (char& c : folded) c = UpperCase(c);
  from = std::clamp<int64_t>(from, 0, end_);
  if (auto hit = Search(folded, from, end_)) return hit;
  return Search(folded, 0, from);
}

}  // namespace bwq::dos
