#include "platform/dos/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/case_fold.h"
#include "platform/dos/disks.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"

namespace bwq::dos {
namespace {

constexpr int kDrives = 26;

struct DriveState {
  bool loaded = false;
  std::array<std::string, kDrives> root;  // empty: not mapped
  std::array<std::string, kDrives> cwd;   // empty: the drive's root
  char made_current = 0;                  // last drive named in a change of directory
};

DriveState& Drives() {
  static DriveState state;
  return state;
}

int Index(char letter) {
  const char capital = UpperCase(letter);
  return capital >= 'A' && capital <= 'Z' ? capital - 'A' : -1;
}

char Letter(int index) {
  return static_cast<char>('A' + index);
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && Index(path[0]) >= 0;
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The current directory remembered while it is kept (KeepCurrentDirectory).
struct KeptCwd {
  bool keeping = false;
  bool known = false;
  std::string path;
};

KeptCwd& Kept() {
  static KeptCwd kept;
  return kept;
}

// Read straight into the text, with room for the common length; a longer
// one is asked again with twice the room. Not on the stack, where at
// start-up its PATH_MAX bytes took a page that nothing else reaches.
std::string AskHostCwd() {
  std::string cwd(256, '\0');
  while (!getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE) return {};
    cwd.resize(2 * cwd.size());
  }
  cwd.resize(std::strlen(cwd.c_str()));
  return cwd;
}

// Asked at every name resolved.
std::string HostCwd() {
  KeptCwd& kept = Kept();
  if (kept.known) return kept.path;
  std::string cwd = AskHostCwd();
  if (kept.keeping && !cwd.empty()) {
    kept.path = cwd;
    kept.known = true;
  }
  return cwd;
}

bool Under(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

void LoadTable(std::string_view table) {
  DriveState& s = Drives();
  // Emptied in place: a fresh DriveState would take its 52 strings' room on
  // the stack.
  for (std::string& root : s.root) root.clear();
  for (std::string& cwd : s.cwd) cwd.clear();
  s.made_current = 0;
  s.loaded = true;
  std::optional<std::string> cwd;  // asked when a root first needs it
  std::size_t start = 0;
  while (start <= table.size()) {
    std::size_t end = table.find(';', start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view entry = table.substr(start, end - start);
    start = end + 1;
    if (entry.size() < 3 || entry[1] != '=' || Index(entry[0]) < 0 || entry[2] != '/') continue;
    std::string root(entry.substr(2));
    // The host's current directory comes back from getcwd without symbolic
    // links, "." or "..", so the roots are kept the same way to compare with
    // it. A root that holds it, as written, is such a path already.
    if (!cwd) cwd = HostCwd();
    if (std::string stripped = StripTrailingSlashes(root); Under(*cwd, stripped)) {
      s.root[Index(entry[0])] = std::move(stripped);
      continue;
    }
    if (char* real = realpath(root.c_str(), nullptr)) {
      root = real;
      std::free(real);
    }
    s.root[Index(entry[0])] = StripTrailingSlashes(root);
  }
}

DriveState& Table() {
  DriveState& s = Drives();
  if (!s.loaded) {
    const char* env = std::getenv("BWQ_DRIVES");
    LoadTable(env ? env : "");
  }
  return s;
}

bool IsDirectory(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What lstat saw of a name that is no symbolic link (seen, 0 when not seen)
// is what stat would say of it.
bool IsDirectory(const std::string& host_path, mode_t seen) {
  return seen ? S_ISDIR(seen) : IsDirectory(host_path);
}

// The drive whose root holds host_path: the one named last if it does,
// else the one with the longest root; -1 for none.
int DriveHolding(const std::string& host_path) {
  DriveState& s = Table();
  if (host_path.empty()) return -1;
  int made = Index(s.made_current);
  if (made >= 0 && !s.root[made].empty() && Under(host_path, s.root[made])) return made;
  int best = -1;
  for (int i = 0; i < kDrives; ++i) {
    if (s.root[i].empty() || !Under(host_path, s.root[i])) continue;
    if (best < 0 || s.root[i].size() > s.root[best].size()) best = i;
  }
  return best;
}

// The current directory of a drive as a host path, the host's current
// directory (cwd) already asked.
std::string DriveCwdFrom(int index, std::string cwd) {
  DriveState& s = Table();
  if (DriveHolding(cwd) == index) return cwd;
  const std::string& stored = s.cwd[index];
  if (!stored.empty() && Under(stored, s.root[index]) && IsDirectory(stored)) return stored;
  return s.root[index];
}

// The current directory of a drive as a host path.
std::string DriveCwd(int index) {
  return DriveCwdFrom(index, HostCwd());
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The letters DOS takes as one name in either case, through code page 437,
// since both names are host (UTF-8) text here.
char32_t FoldLetter(char32_t c) {
  if (std::optional<uint8_t> b = UnicodeToCp437(c)) return Cp437ToUnicode(UpperCase(*b));
  return c;
}

// The next character of host text at pos and its length in bytes; a byte
// that starts no UTF-8 character stands for itself, apart from any character.
char32_t NextChar(std::string_view text, std::size_t pos, std::size_t& length) {
  auto byte = static_cast<uint8_t>(text[pos]);
  length = 1;
  if (byte < 0x80) return byte;
  char32_t cp = 0;
  if (std::optional<std::size_t> n = DecodeUtf8(text, pos, cp)) {
    length = *n;
    return cp;
  }
  return 0x110000 + byte;
}

bool FoldEqual(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    std::size_t length_a = 0;
    std::size_t length_b = 0;
    if (FoldLetter(NextChar(a, i, length_a)) != FoldLetter(NextChar(b, j, length_b))) return false;
    i += length_a;
    j += length_b;
  }
  return i == a.size() && j == b.size();
}

// Gives each entry's name of a host directory but "." and ".." to take, in
// the directory's own order: 0, or 5 when the directory may not be read, 2
// when it cannot be opened otherwise. The entries are read as readdir reads
// them, but into a buffer on the stack: opendir's takes 32 KB of the heap
// and a system call more (about 3 us of the lookup of a name at start-up).
// 2 KB of it: the lookup of BWQuen.ini is where the stack goes deepest
// before the first screen, and with 4 KB it took a page of the stack of its
// own in about a third of the starts.
template <typename Take>
int EachEntry(const std::string& host_dir, Take take) {
  const int fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == EACCES ? kAccessDenied : kFileNotFound;
  alignas(dirent64) char buffer[2048];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      std::string_view name = e->d_name;
      if (name != "." && name != "..") take(name);
    }
  }
  close(fd);
  return kOk;
}

struct Match {
  int error = 0;     // 0 found, kFileNotFound missing, else the error
  std::string name;  // the host's name of the entry
  mode_t mode = 0;   // its type and permissions when lstat saw no symbolic link, else 0
};

// Finds the entry of dir named name (code page 437). An entry of exactly
// that name wins; else the entries equal to it when letters are folded,
// the first of them in byte order so that the choice does not depend on the
// order of the directory. The name as given is tried too, for host names
// that come in UTF-8 already (a search list from the host's PATH).
Match FindEntry(const std::string& dir, std::string_view name) {
  std::string translated = NameToHost(name);
  std::string raw(name);
  struct stat st;
  for (const std::string* candidate : {&translated, &raw}) {
    if (candidate == &raw && raw == translated) break;
    if (lstat(Join(dir, *candidate).c_str(), &st) == 0) {
      return {0, *candidate, S_ISLNK(st.st_mode) ? 0 : st.st_mode};
    }
    if (errno != ENOENT) return {FromErrno(errno), {}};
  }
  Match found{kFileNotFound, {}};
  int err = EachEntry(dir, [&](std::string_view entry_name) {
    if (!FoldEqual(entry_name, translated) && !FoldEqual(entry_name, raw)) return;
    if (found.error != 0 || entry_name < found.name) found = {0, std::string(entry_name)};
  });
  return err ? Match{err, {}} : found;
}

Resolved Resolve(std::string_view dos_path, bool for_create) {
  DriveState& s = Table();
  if (dos_path.empty()) return {kPathNotFound, {}, 0, {}};
  if (dos_path.find('\0') != std::string_view::npos) return {kPathNotFound, {}, 0, {}};

  std::string path;       // the host path so far, absolute
  int drive = -1;         // the drive it lies on
  std::size_t depth = 0;  // names below the drive's root
  std::string_view rest = dos_path;

  // cwd, when given, is the host's current directory, already asked.
  auto start_in_drive = [&](int index, bool at_root, std::string* cwd = nullptr) {
    drive = index;
    path = at_root ? s.root[index] : cwd ? DriveCwdFrom(index, std::move(*cwd)) : DriveCwd(index);
    depth = 0;
    const std::string& root = s.root[index];
    for (std::size_t i = root == "/" ? 0 : root.size(); i < path.size(); ++i) {
      if (path[i] == '/' && i + 1 < path.size()) ++depth;
    }
  };

  if (HasDriveLetter(rest)) {
    int index = Index(rest[0]);
    if (s.root[index].empty()) return {kInvalidDrive, {}, 0, {}};
    rest.remove_prefix(2);
    start_in_drive(index, !rest.empty() && IsSeparator(rest[0]));
  } else if (rest[0] == '/') {
    path.assign(1, '/');  // not = "/": GCC 12 warns falsely of overlap at -O3
    drive = DriveHolding(path);
    if (drive >= 0) start_in_drive(drive, true);
  } else if (rest[0] == '\\') {
    int current = Index(CurrentDrive());
    if (!s.root[current].empty()) {
      start_in_drive(current, true);
    } else {
      path.assign(1, '/');  // not = "/": GCC 12 warns falsely of overlap at -O3
    }
  } else {
    path = HostCwd();
    if (path.empty()) return {kPathNotFound, {}, 0, {}};
    int holding = DriveHolding(path);
    if (holding >= 0) {
      std::string cwd;
      cwd.swap(path);  // start_in_drive sets path afresh
      start_in_drive(holding, false, &cwd);
    }
  }

  // Split into names; empty names (doubled or trailing separators) vanish.
  std::vector<std::string_view> names;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    std::size_t begin = i;
    while (i < rest.size() && !IsSeparator(rest[i])) ++i;
    if (i > begin) names.push_back(rest.substr(begin, i - begin));
  }

  // The host path looked for when the name at n is missing: what was found
  // so far, then the names from n on as typed.
  auto looked_for = [&](std::size_t n) {
    std::string tried = path;
    for (; n < names.size(); ++n) tried = Join(tried, NameToHost(names[n]));
    return tried;
  };

  mode_t mode = 0;  // of path, as its last name was found; 0 when not seen
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::string_view name = names[n];
    bool last = n + 1 == names.size();
    mode = 0;
    if (name == ".") continue;
    if (name == "..") {
      if (drive >= 0 && depth == 0) return {kPathNotFound, {}, 0, {}};
      std::size_t slash = path.rfind('/');
      path.erase(slash == 0 ? 1 : slash);
      if (depth > 0) --depth;
      continue;
    }
    Match match = FindEntry(path, name);
    // DOS pads names with blanks, so blanks typed at the end of a name are
    // no part of it ("old.log " is OLD.LOG, "c:\tools " is C:\TOOLS); a
    // host name that ends in blanks is still found as typed.
    std::string_view bare = name;
    while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
    if (match.error == kFileNotFound && bare.size() != name.size()) {
      if (bare.empty()) return {kPathNotFound, {}, 0, {}};
      match = FindEntry(path, bare);
    }
    if (match.error == kFileNotFound) {
      if (!last) return {kPathNotFound, {}, 0, looked_for(n)};
      if (!for_create) return {kFileNotFound, {}, 0, looked_for(n)};
      match.name = NameToHost(bare);
    } else if (match.error != 0) {
      return {match.error, {}, 0, {}};
    }
    path = Join(path, match.name);
    ++depth;
    mode = match.mode;
    if (!last && !IsDirectory(path, mode)) return {kPathNotFound, {}, 0, looked_for(n + 1)};
  }
  // Only "." and ".." (or nothing) after the start: the start itself must be there.
  if ((names.empty() || names.back() == "." || names.back() == "..") && !IsDirectory(path)) {
    return {kPathNotFound, {}, 0, path};
  }
  if (drive < 0) drive = DriveHolding(path);
  return {0, path, drive >= 0 ? Letter(drive) : '\0', {}, mode};
}

}  // namespace

int ReadDirectory(const std::string& host_dir, std::vector<DirectoryEntry>& entries,
                  bool look_closer) {
  entries.clear();
  return EachEntry(host_dir, [&](std::string_view name) {
    DirectoryEntry entry;
    entry.host_name = std::string(name);
    struct stat st;
    if (look_closer && stat(Join(host_dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      entry.plain_file = true;
      entry.size = static_cast<int64_t>(st.st_size);
      entry.modified = static_cast<int64_t>(st.st_mtime);
    }
    entries.push_back(std::move(entry));
  });
}

void SetDriveTable(std::string_view table) {
  LoadTable(table);
}

std::optional<std::string> DriveRoot(char letter) {
  int index = Index(letter);
  if (index < 0) return std::nullopt;
  const std::string& root = Table().root[index];
  if (root.empty()) return std::nullopt;
  return root;
}

char CurrentDrive() {
  DriveState& s = Table();
  int holding = DriveHolding(HostCwd());
  if (holding >= 0) return Letter(holding);
  return s.made_current ? s.made_current : 'C';
}

Resolved ResolveExisting(std::string_view dos_path) {
  return Resolve(dos_path, false);
}
Resolved ResolveForCreate(std::string_view dos_path) {
  return Resolve(dos_path, true);
}

std::string HostPathAsWritten(std::string_view dos_path) {
  std::string path;
  std::string_view rest = dos_path;
  if (HasDriveLetter(rest)) {
    // From the root of a mapped drive only.
    if (rest.size() < 3 || !IsSeparator(rest[2])) return {};
    path = Table().root[Index(rest[0])];
    rest.remove_prefix(3);
  } else {
    path = HostCwd();
  }
  if (path.empty() || rest.empty()) return {};
  // Each name as it is written: none empty (a doubled or trailing
  // separator), none "." or "..", which the lookup takes by name.
  for (;;) {
    const std::size_t end = std::min(rest.find('\\'), rest.find('/'));
    const std::string_view name = rest.substr(0, end);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) {
      return {};
    }
    path = Join(path, NameToHost(name));
    if (end == std::string_view::npos) return path;
    rest.remove_prefix(end + 1);
  }
}

std::string NameToHost(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    auto byte = static_cast<uint8_t>(c);
    // Below 128 the two agree, and the host has no pictures for 1..31.
    if (byte < 0x80) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
  return out;
}

std::string NameFromHost(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    auto byte = static_cast<uint8_t>(utf8[pos]);
    if (byte < 0x80) {
      out += utf8[pos++];
      continue;
    }
    char32_t cp = 0;
    std::optional<std::size_t> length = DecodeUtf8(utf8, pos, cp);
    std::optional<uint8_t> mapped = length ? UnicodeToCp437(cp) : std::nullopt;
    if (!mapped || *mapped < 0x80) return std::string(utf8);
    out += static_cast<char>(*mapped);
    pos += *length;
  }
  return out;
}

std::string PathFailureHint(int error, std::string_view dos_path) {
  if (error == kInvalidDrive) {
    char letter = HasDriveLetter(dos_path) ? Letter(Index(dos_path[0])) : CurrentDrive();
    const std::string d(1, letter);
    const std::string start = "Drive " + d + ": is not mapped to a host directory: ";
    // The settings file's [drives] counts only while the variable is not set.
    const char* env = std::getenv("BWQ_DRIVES");
    if (env && *env) {
      return start + "add " + d +
             "=/host/dir to BWQ_DRIVES (while it is set, the [drives] section of BWQuen.ini is "
             "not read).";
    }
    return start + "set BWQ_DRIVES='" + d + "=/host/dir' or add " + d +
           "=/host/dir to the [drives] section of BWQuen.ini.";
  }
  if (error == kPathNotFound || error == kFileNotFound) {
    Resolved r = ResolveExisting(dos_path);
    if (!r.looked_for.empty()) return "Host path tried: " + r.looked_for + " (not found).";
    if (r.error == 0 && error == kPathNotFound && !IsDirectory(r.host_path)) {
      return "Host path tried: " + r.host_path + " (not a directory).";
    }
  }
  return {};
}

int ChangeDir(std::string_view dos_path) {
  if (dos_path.empty()) return kOk;
  // A directory of a drive named as it is written: chdir itself finds it
  // (through links, as the lookup does). Anything else, a failure too, goes
  // the whole way.
  if (HasDriveLetter(dos_path)) {
    std::string here = HostPathAsWritten(dos_path);
    if (!here.empty() && chdir(here.c_str()) == 0) {
      Kept().known = false;
      const int drive = Index(dos_path[0]);
      Table().made_current = Letter(drive);
      Table().cwd[drive] = std::move(here);
      return kOk;
    }
  }
  Resolved r = ResolveExisting(dos_path);
  // DOS answers a missing directory with "path not found", never "file not found".
  if (r.error == kFileNotFound) return kPathNotFound;
  if (r.error != 0) return r.error;
  if (!IsDirectory(r.host_path, r.mode)) return kPathNotFound;
  Kept().known = false;
  if (chdir(r.host_path.c_str()) != 0) {
    return errno == ENOENT ? kPathNotFound : FromErrno(errno);
  }
  DriveState& s = Table();
  int drive = HasDriveLetter(dos_path) ? Index(dos_path[0]) : Index(r.drive);
  if (drive >= 0) {
    s.made_current = Letter(drive);
    s.cwd[drive] = r.host_path;
  }
  return kOk;
}

std::string CurrentHostDir() {
  return HostCwd();
}

void KeepCurrentDirectory(bool keep) {
  KeptCwd& kept = Kept();
  kept.keeping = keep;
  kept.known = false;
  kept.path.clear();
}

// The host's disks live beside the drive table they read.
DiskFigures HostDisks::Figures(int drive) {
  DriveState& s = Table();
  std::string where;
  if (drive == 0) {
    std::string cwd = HostCwd();
    int holding = DriveHolding(cwd);
    where = holding >= 0 ? s.root[holding] : (cwd.empty() ? "." : cwd);
  } else if (drive >= 1 && drive <= kDrives) {
    where = s.root[drive - 1];
    if (where.empty()) return {};
  } else {
    return {};
  }
  struct statvfs fs;
  if (statvfs(where.c_str(), &fs) != 0) return {};
  auto bytes = [&fs](uint64_t blocks) -> int64_t {
    uint64_t unit = fs.f_frsize;
    if (blocks != 0 && unit > static_cast<uint64_t>(INT64_MAX) / blocks) return INT64_MAX;
    return static_cast<int64_t>(blocks * unit);
  };
  return {bytes(fs.f_bavail), bytes(fs.f_blocks)};
}

int MakeDir(std::string_view dos_path) {
  Resolved r = ResolveForCreate(dos_path);
  if (r.error == kFileNotFound) return kPathNotFound;
  if (r.error != 0) return r.error;
  if (mkdir(r.host_path.c_str(), 0777) != 0) {
    return errno == ENOENT ? kPathNotFound : FromErrno(errno);
  }
  return kOk;
}

int RemoveDir(std::string_view dos_path) {
  Resolved r = ResolveExisting(dos_path);
  if (r.error == kFileNotFound) return kPathNotFound;
  if (r.error != 0) return r.error;
  struct stat target;
  if (lstat(r.host_path.c_str(), &target) != 0) return kPathNotFound;
  if (!S_ISDIR(target.st_mode)) return kPathNotFound;
  // The current directory, of the process or of any drive, and the roots
  // of the drives stay: DOS refuses to remove them.
  DriveState& s = Table();
  std::vector<std::string> kept = {HostCwd()};
  for (int i = 0; i < kDrives; ++i) {
    if (s.root[i].empty()) continue;
    kept.push_back(s.root[i]);
    if (!s.cwd[i].empty()) kept.push_back(s.cwd[i]);
  }
  for (const std::string& dir : kept) {
    struct stat st;
    if (!dir.empty() && stat(dir.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino) {
      return kCurrentDirectory;
    }
  }
  if (rmdir(r.host_path.c_str()) != 0) {
    return errno == ENOENT ? kPathNotFound : FromErrno(errno);
  }
  return kOk;
}

}  // namespace bwq::dos
