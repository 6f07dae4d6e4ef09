#include "platform/terminal/terminfo_entry.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace bwq {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr int kMagicLegacy = 0432;
constexpr int kMagicWide = 01036;
// The standard capabilities (term.h's BOOLCOUNT, NUMCOUNT and STRCOUNT):
// an entry with more of any is not one the library reads.
constexpr int kFlagCount = 44, kNumberCount = 39, kStringCount = 414;
constexpr int kMaxNameSize = 512;
// The legacy format's limit, which the extended section's counts are held
// to as well (the 32-bit format's is kMaxSize).
constexpr int kMaxLegacySize = 4096;

int Short(const unsigned char* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

int Word(const unsigned char* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                              (uint32_t{p[3]} << 24));
}

}  // namespace

bool TerminfoEntry::Parse(const unsigned char* bytes, std::size_t size) {
  *this = TerminfoEntry{};
  if (size < kHeaderSize || size > kMaxSize) return false;
  const int magic = Short(bytes);
  if (magic != kMagicLegacy && magic != kMagicWide) return false;
  const bool wide = magic == kMagicWide;
  const int limit = wide ? static_cast<int>(kMaxSize) : kMaxLegacySize;
  if (size > static_cast<std::size_t>(limit)) return false;
  const int name_size = Short(bytes + 2);
  const int flags = Short(bytes + 4);
  const int numbers = Short(bytes + 6);
  const int strings = Short(bytes + 8);
  const int table_size = Short(bytes + 10);
  if (name_size <= 0 || name_size > kMaxNameSize || flags < 0 || flags > kFlagCount ||
      numbers < 0 || numbers > kNumberCount || strings < 0 || strings > kStringCount ||
      table_size < 0) {
    return false;
  }
  // (The library reads a table only after offsets into it, and would take
  // the bytes of one without them for what follows.)
  if (strings == 0 && table_size != 0) return false;
  const std::size_t number_size = wide ? 4 : 2;
  // The counts are small (checked above), so none of these sums can wrap.
  std::size_t at = kHeaderSize + static_cast<std::size_t>(name_size);
  const std::size_t flags_at = at;
  at += static_cast<std::size_t>(flags);
  at += (name_size + flags) % 2;  // numbers start on an even byte
  const std::size_t numbers_at = at;
  at += static_cast<std::size_t>(numbers) * number_size;
  const std::size_t offsets_at = at;
  at += static_cast<std::size_t>(strings) * 2;
  const std::size_t table_at = at;
  at += static_cast<std::size_t>(table_size);
  if (at > size) return false;
  // Every string ends inside the table when the table itself ends with a
  // NUL; and every offset is one into the table or marks the string absent
  // or cancelled.
  if (table_size > 0 && bytes[table_at + static_cast<std::size_t>(table_size) - 1] != 0) {
    return false;
  }
  // (Without a branch an offset, so that the compiler checks them many at
  // a time: -2 <= offset < table_size, as one unsigned comparison.)
  bool stray = false;
  for (int i = 0; i < strings; ++i) {
    const int offset = Short(bytes + offsets_at + 2 * static_cast<std::size_t>(i));
    stray |= static_cast<unsigned>(offset - kCancelledNumber) >=
             static_cast<unsigned>(table_size - kCancelledNumber);
  }
  if (stray) return false;

  // The extended section, when there is one: five counts, then its flags,
  // numbers, string offsets, name offsets and the table of both. Its
  // contents are not needed, but an entry whose section the library would
  // reject (and so go on to the next directory) is not settled here.
  at += static_cast<std::size_t>(table_size % 2);
  if (at < size) {
    if (size - at < 10) return false;
    const unsigned char* h = bytes + at;
    const int ext_flags = Short(h), ext_numbers = Short(h + 2), ext_strings = Short(h + 4);
    const int ext_usage = Short(h + 6), ext_table = Short(h + 8);
    if (ext_flags < 0 || ext_numbers < 0 || ext_strings < 0 || ext_usage < 0 || ext_table < 0) {
      return false;
    }
    const int names = ext_flags + ext_numbers + ext_strings;
    if (names == 0 || names >= limit / 2 || ext_strings + names >= limit / 2 ||
        ext_usage >= limit || ext_table >= limit) {
      return false;
    }
    at += 10 + static_cast<std::size_t>(ext_flags);
    at += static_cast<std::size_t>(ext_flags % 2);
    at += static_cast<std::size_t>(ext_numbers) * number_size;
    const std::size_t ext_offsets_at = at;
    at += static_cast<std::size_t>(ext_strings + names) * 2;
    const std::size_t ext_table_at = at;
    at += static_cast<std::size_t>(ext_table);
    if (at != size) return false;
    // Its table as the compiler writes it: the strings first, then the
    // capabilities' names, each string's offset one into the table and each
    // name's one into the part after the strings (where the library looks
    // for them, and reads past the table for an offset beyond it).
    const char* ext = reinterpret_cast<const char*>(bytes + ext_table_at);
    if (ext_table == 0 || ext[ext_table - 1] != 0) return false;
    int names_at = 0;
    for (int i = 0; i < ext_strings; ++i) {
      const int offset = Short(bytes + ext_offsets_at + 2 * static_cast<std::size_t>(i));
      if (offset < kCancelledNumber || offset >= ext_table) return false;
      if (offset >= 0) names_at += static_cast<int>(std::strlen(ext + offset)) + 1;
    }
    for (int i = ext_strings; i < ext_strings + names; ++i) {
      const int offset = Short(bytes + ext_offsets_at + 2 * static_cast<std::size_t>(i));
      if (offset < 0 || names_at + offset >= ext_table) return false;
    }
  }

  flags_ = bytes + flags_at;
  numbers_ = bytes + numbers_at;
  offsets_ = bytes + offsets_at;
  table_ = reinterpret_cast<const char*>(bytes + table_at);
  flag_count_ = flags;
  number_count_ = numbers;
  string_count_ = strings;
  wide_ = wide;
  return true;
}

bool TerminfoEntry::Flag(int index) const {
  // The library keeps a flag only where it is 1 (a cancelled one, and any
  // other byte, turns false).
  return index >= 0 && index < flag_count_ && flags_[index] == 1;
}

int TerminfoEntry::Number(int index) const {
  if (index < 0 || index >= number_count_) return kAbsent;
  const auto i = static_cast<std::size_t>(index);
  return wide_ ? Word(numbers_ + 4 * i) : Short(numbers_ + 2 * i);
}

const char* TerminfoEntry::String(int index) const {
  if (index < 0 || index >= string_count_) return nullptr;
  const int offset = Short(offsets_ + 2 * static_cast<std::size_t>(index));
  if (offset == kCancelledNumber) return kCancelled;
  if (offset < 0) return nullptr;
  return table_ + offset;
}

namespace {

// Where the terminfo library looks after the places the environment names,
// as the system's library is built (infocmp -D lists them): its list, and
// the directory that an empty element of any list stands for.
constexpr std::string_view kLibraryDirs = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
constexpr std::string_view kLibraryDir = "/etc/terminfo";

// The entry read last. In .bss, aligned to a page: a read touches only the
// pages it fills (an entry of 4 KB or less, one), where a buffer on the
// stack would fault in fresh stack pages. The name of the file to open is
// put together at its start, which the read then overwrites: no page of
// its own for the name.
alignas(4096) unsigned char g_entry[TerminfoEntry::kMaxSize + 1];
// The library's buffer for a file's name (PATH_MAX).
constexpr std::size_t kMaxPath = 4096;
static_assert(kMaxPath <= sizeof g_entry);

enum class Tried { kFound, kNotHere, kUnsettled };

// Reads dir + suffix + /<first letter>/name into g_entry (the library's
// default directory where dir and suffix are both empty).
Tried TryDirectory(std::string_view dir, std::string_view suffix, std::string_view name,
                   TerminfoEntry& entry) {
  if (dir.empty() && suffix.empty()) dir = kLibraryDir;
  // The library passes over a directory whose names would not fit its
  // buffer of PATH_MAX; left to it.
  if (dir.size() + suffix.size() + name.size() + 4 > kMaxPath) return Tried::kUnsettled;
  char* const path = reinterpret_cast<char*>(g_entry);
  char* p = path;
  std::memcpy(p, dir.data(), dir.size());
  p += dir.size();
  if (!suffix.empty()) std::memcpy(p, suffix.data(), suffix.size());
  p += suffix.size();
  *p++ = '/';
  *p++ = name[0];
  *p++ = '/';
  std::memcpy(p, name.data(), name.size());
  p[name.size()] = '\0';
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Tried::kNotHere : Tried::kUnsettled;
  std::size_t size = 0;
  bool failed = false;
  while (size < sizeof g_entry) {
    const ssize_t n = read(fd, g_entry + size, sizeof g_entry - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  // An empty file the library passes over, a larger one it cuts short: left
  // to it, as is anything Parse does not take.
  if (failed || size == 0 || size > TerminfoEntry::kMaxSize || !entry.Parse(g_entry, size)) {
    return Tried::kUnsettled;
  }
  return Tried::kFound;
}

// Tries each directory of a list (colon-separated; suffix belongs to its
// last element, as $HOME's "/.terminfo" does) in turn.
Tried TryList(std::string_view list, std::string_view suffix, std::string_view name,
              TerminfoEntry& entry) {
  for (;;) {
    const std::size_t colon = list.find(':');
    const bool last = colon == std::string_view::npos;
    const std::string_view dir = list.substr(0, colon);
    const std::string_view tail = last ? suffix : std::string_view();
    // Forms of the library's own that this reader does not follow: an
    // entry given in the list itself (hex:... or b64:..., whose colon does
    // not part elements) and elements it first strips of tabs and newlines.
    if (dir.find_first_of("\t\n") != std::string_view::npos ||
        (tail.empty() && (dir == "hex" || dir == "b64"))) {
      return Tried::kUnsettled;
    }
    const Tried t = TryDirectory(dir, tail, name, entry);
    if (t != Tried::kNotHere || last) return t;
    list.remove_prefix(colon + 1);
  }
}

}  // namespace

bool ReadTerminfoEntry(const char* name, TerminfoEntry& entry) {
  // Names the library refuses or treats as paths; and a set-user-ID or
  // set-group-ID program (AT_SECURE: its real and effective IDs differed at
  // its start, or it gained privileges otherwise), for which the library
  // ignores the environment.
  if (!name) return false;
  const std::string_view n(name);
  if (n.empty() || n.size() > static_cast<std::size_t>(kMaxNameSize) || n == "." || n == ".." ||
      n.find_first_of("/:") != std::string_view::npos) {
    return false;
  }
  if (getauxval(AT_SECURE) != 0) return false;
  struct Place {
    const char* list;
    std::string_view suffix;
  };
  const Place places[] = {{std::getenv("TERMINFO"), {}},
                          {std::getenv("HOME"), "/.terminfo"},
                          {std::getenv("TERMINFO_DIRS"), {}},
                          {kLibraryDirs.data(), {}},
                          {kLibraryDir.data(), {}}};
  for (const Place& p : places) {
    // An unset or empty variable adds nothing (an empty $HOME still gives
    // "/.terminfo").
    if (!p.list || (!*p.list && p.suffix.empty())) continue;
    const Tried t = TryList(p.list, p.suffix, n, entry);
    if (t == Tried::kFound) return true;
    if (t == Tried::kUnsettled) return false;
  }
  return false;
}

}  // namespace bwq
