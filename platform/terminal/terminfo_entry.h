// The compiled terminfo entry of a terminal type, read without the terminfo
// library: found where the library finds it, and parsed in both of the
// formats its compiler writes (the legacy one with 16-bit numbers, and the
// one with 32-bit numbers). Only the standard capabilities are given; the
// extended section is checked and skipped.
//
// The reader takes only what it can settle exactly as the library would. A
// file it cannot (none found, a short, odd or hostile one, a search list
// with the library's special forms in it) is left to the library, which
// then decides as it always has: the reader saying "not settled" is never
// an answer about the terminal.
#pragma once

#include <cstddef>

namespace bwq {

class TerminfoEntry {
 public:
  // The largest entry the library reads (the legacy format holds at most
  // 4096 bytes of it).
  static constexpr std::size_t kMaxSize = 32768;
  // A cancelled string (name@ in the source), as the library marks it.
  static inline const char* const kCancelled = reinterpret_cast<const char*>(-1);
  // A number absent or cancelled.
  static constexpr int kAbsent = -1, kCancelledNumber = -2;

  // Takes the compiled entry in bytes (which stay the caller's and must
  // outlive it); false when it is not one this reader settles: anything
  // but an intact entry as the terminfo compiler writes it.
  bool Parse(const unsigned char* bytes, std::size_t size);

  // The standard capabilities by their place in the compiled entry (the
  // order of term.h). A flag is set or not (a cancelled one is not); a
  // number is kAbsent or kCancelledNumber where the entry has none (the
  // 32-bit format's numbers as they are, beyond what term.h's short
  // fields hold); a string is null where absent, kCancelled where
  // cancelled, padding and all.
  bool Flag(int index) const;
  int Number(int index) const;
  const char* String(int index) const;

 private:
  const unsigned char* flags_ = nullptr;
  const unsigned char* numbers_ = nullptr;
  const unsigned char* offsets_ = nullptr;
  const char* table_ = nullptr;
  int flag_count_ = 0, number_count_ = 0, string_count_ = 0;
  bool wide_ = false;  // 32-bit numbers
};

// Reads the entry of a terminal type from the first directory the terminfo
// library searches that holds it: $TERMINFO, $HOME/.terminfo,
// $TERMINFO_DIRS, then the library's own list (every one of them a list
// of directories separated by colons, an empty element standing for the
// library's default directory), each as dir/<first letter>/<name> (the
// library reads the form by the letter's two hex digits only where it is
// built for file names that ignore case, which Debian's is not). False
// when the reader cannot settle it (see above). The entry is kept in a
// buffer of this module's, which the next read overwrites.
bool ReadTerminfoEntry(const char* name, TerminfoEntry& entry);

}  // namespace bwq
