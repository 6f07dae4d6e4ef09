// Arbitrary bytes as a compiled terminfo entry: the reader never reads out
// of bounds, every string it gives ends inside the entry, and wherever it
// takes an entry the terminfo library's setupterm gives the same
// capabilities from the same file. The seeds are in
// tests/fuzz_seeds/terminfo_entry_fuzzer.
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/terminal/frame_writer.h"
#include "platform/terminal/terminfo_entry.h"

// The terminfo library's own (term.h's macros would take names of ours).
extern "C" {
struct term;
extern term* cur_term;
int del_curterm(term* oterm);
}

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

// A directory of entries for the one under test, f/fuzz in it, searched
// first; made once and removed at exit.
const std::string& EntryFile() {
  static const std::string file = [] {
    static std::string dir;
    char tmpl[] = "/tmp/bwq-terminfo-fuzz-XXXXXX";
    dir = mkdtemp(tmpl);
    mkdir((dir + "/f").c_str(), 0755);
    setenv("TERMINFO", dir.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    for (const char* v : {"TERMINFO_DIRS", "LINES", "COLUMNS", "CC"}) unsetenv(v);
    std::atexit([] { nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); });
    return dir + "/f/fuzz";
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  bwq::TerminfoEntry entry;
  if (!entry.Parse(data, size)) return 0;
  const char* begin = reinterpret_cast<const char*>(data);
  for (int i = 0; i < 44; ++i) (void)entry.Flag(i);
  for (int i = 0; i < 39; ++i) (void)entry.Number(i);
  for (int i = 0; i < 414; ++i) {
    const char* s = entry.String(i);
    if (!s || s == bwq::TerminfoEntry::kCancelled) continue;
    if (s < begin || s >= begin + size) std::abort();
    if (std::strlen(s) >= static_cast<std::size_t>(begin + size - s)) std::abort();
  }
  FILE* f = std::fopen(EntryFile().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  const std::optional<bwq::TermCaps> own = bwq::TermCaps::FromEntryFile("fuzz", fd);
  const std::optional<bwq::TermCaps> library = bwq::TermCaps::FromLibrary("fuzz", fd);
  // (setupterm leaves a description set up even where it fails an entry.)
  if (cur_term) del_curterm(cur_term);
  close(fd);
  if (own && !(library && *own == *library)) std::abort();
  return 0;
}
