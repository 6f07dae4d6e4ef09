#include "platform/settings.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "platform/cp437.h"
#include "platform/dos/case_fold.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace bwq::settings {
namespace {

// The file is host (UTF-8) text: only its ASCII letters fold, so that no
// byte of a longer character is taken for a letter of code page 437.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (static_cast<uint8_t>(c) < 0x80) c = dos::LowerCase(c);
  }
  return out;
}

// The blanks inih passes over around keys, values and lines (C's isspace).
constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view s) {
  std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The longest line inih reads whole (its buffer less a CR LF and a NUL).
constexpr std::size_t kLongestLine = INI_MAX_LINE - 3;

// The byte-order mark that inih passes over at the start of the file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// [drives], built in: all three programs use it.
std::vector<std::pair<char, std::string>>& DriveEntries() {
  static std::vector<std::pair<char, std::string>> entries;
  return entries;
}

std::string TakeDrive(std::string_view key, std::string_view value) {
  if (auto problem = DriveMappingProblem(key, value)) return *problem;
  char letter = dos::UpperCase(key[0]);
  DriveEntries().emplace_back(letter, std::string(value));
  return {};
}

// Joins the entries in the form of BWQ_DRIVES: C and D give "C=/srv;D=/mnt". A variable that is
// set but empty counts as unset, and without entries the drive table is left alone.
void ApplyDrives() {
  const char* env = std::getenv("BWQ_DRIVES");
  if ((env && *env) || DriveEntries().empty()) return;
  std::string table;
  for (const auto& [letter, dir] : DriveEntries()) {
    if (!table.empty()) table += ';';
    table += letter;
    table += '=';
    table += dir;
  }
  dos::SetDriveTable(table);
}

Section DrivesSection() {
  return {"drives", TakeDrive, [] { DriveEntries().clear(); }};
}

// [terminal], built in: all three programs run on the terminal.
bool& MouseSetting() {
  static bool on = true;
  return on;
}

// Handle has folded the key but not the value, so the value is folded here; the message quotes it
// as it was written.
std::string TakeTerminalKey(std::string_view key, std::string_view value) {
  if (key != "mouse") return "unknown key (mouse)";
  const std::string v = Lower(value);
  if (v == "on" || v == "yes" || v == "true" || v == "1") {
    MouseSetting() = true;
  } else if (v == "off" || v == "no" || v == "false" || v == "0") {
    MouseSetting() = false;
  } else {
    return "\"" + std::string(value) + "\" is neither on nor off";
  }
  return {};
}

Section TerminalSection() {
  return {"terminal", TakeTerminalKey, [] { MouseSetting() = true; }};
}

// The names must be lower case, because Find folds what it looks for before searching.
void AddBuiltIns(std::map<std::string, Section>& r) {
  r.emplace("drives", DrivesSection());
  r.emplace("terminal", TerminalSection());
}

// Whether the sections have been made: until then none has been given a
// setting (their keys reach them only through it).
bool g_registry_made = false;

// The sections registered so far, without running a pending registrar.
std::map<std::string, Section>& RegisteredSoFar() {
  static std::map<std::string, Section> registry = [] {
    std::map<std::string, Section> r;
    AddBuiltIns(r);
    g_registry_made = true;
    return r;
  }();
  return registry;
}

// What RegisterSectionsLater was given, until it has run.
void (*g_pending_registrar)() = nullptr;

void RunPendingRegistrar() {
  if (void (*registrar)() = std::exchange(g_pending_registrar, nullptr)) registrar();
}

std::map<std::string, Section>& Registry() {
  RunPendingRegistrar();
  return RegisteredSoFar();
}

Section* Find(std::string_view name) {
  // Blanks inside the brackets are no part of the name.
  auto it = Registry().find(Lower(Trim(name)));
  return it == Registry().end() ? nullptr : &it->second;
}

// Empty until LoadFile has run; SaveKey then falls back to the current directory.
std::string& RememberedPath() {
  static std::string path;
  return path;
}

struct Mistake {
  int line;
  std::string what;
};

// inih reads through this, one line a call, so the handler always knows the
// number of the line it is given; section headers are looked at here because
// inih tells the handler nothing about a section without keys.
struct Reading {
  std::string_view text;
  std::size_t pos = 0;
  int line = 0;
  bool unknown_sections_are_errors = true;
  std::vector<Mistake> mistakes;
  std::set<std::pair<std::string, std::string>> seen;
  std::map<std::string, int> headers;  // sections given once, and their lines
};

char* ReadLine(char* str, int num, void* stream) {
  auto& r = *static_cast<Reading*>(stream);
  if (r.pos >= r.text.size()) return nullptr;
  std::size_t end = r.text.find('\n', r.pos);
  end = end == std::string_view::npos ? r.text.size() : end + 1;
  std::string_view line = r.text.substr(r.pos, end - r.pos);
  r.pos = end;
  ++r.line;
  std::string_view content = Trim(line);
  // The line as inih reads it: the first without its byte-order mark.
  std::string_view read = content;
  if (r.line == 1 && read.starts_with(kByteOrderMark)) {
    read = Trim(read.substr(kByteOrderMark.size()));
  }
  if (content.size() + 3 > static_cast<std::size_t>(num)) {
    r.mistakes.push_back(
        {r.line, "line too long (at most " + std::to_string(num - 3) + " characters)"});
    line = "\n";
  } else if (!read.empty() && read.front() == '[') {
    std::size_t close = read.find(']');
    if (close != std::string_view::npos) {
      std::string_view name = read.substr(1, close - 1);
      const Section* section = Find(name);
      if (r.unknown_sections_are_errors && !section) {
        r.mistakes.push_back({r.line, "unknown section [" + std::string(name) + "]"});
      }
      // A section whose keys may repeat is given once: a second one would
      // add to the first unseen.
      if (section && section->take_line) {
        auto [first, fresh] = r.headers.emplace(section->name, r.line);
        if (!fresh) {
          r.mistakes.push_back({r.line, "[" + section->name + "] is already given on line " +
                                            std::to_string(first->second)});
        }
      }
    }
  }
  // Blanks around a line that fits are inih's to pass over; they may not
  // take it past inih's buffer.
  std::string shortened;
  if (line.size() + 1 > static_cast<std::size_t>(num)) {
    shortened = std::string(content) + "\n";
    line = shortened;
  }
  std::memcpy(str, line.data(), line.size());
  str[line.size()] = '\0';
  return str;
}

// Gives 1 on every path, which tells inih that the key was handled. Mistakes found here therefore
// go into the list alone, and the result of the parse speaks of syntax errors only.
int Handle(void* user, const char* section, const char* name, const char* value) {
  auto& r = *static_cast<Reading*>(user);
  std::string key = Lower(name);
  if (*section == '\0') {
    r.mistakes.push_back({r.line, "\"" + key + "\" comes before any [section]"});
    return 1;
  }
  Section* s = Find(section);
  if (!s) return 1;  // reported at its header, or somebody else's
  if (s->take_line) {
    std::string what = s->take_line(name, value, r.line);
    if (!what.empty()) r.mistakes.push_back({r.line, "[" + s->name + "] " + what});
    return 1;
  }
  // The first value stands and the repeat is refused, even if the section is opened again further
  // down. "C" and "c" in [drives] are the same key here, while one key may occur in two sections.
  if (!r.seen.emplace(s->name, key).second) {
    r.mistakes.push_back({r.line, "[" + s->name + "] " + key + " is given twice"});
    return 1;
  }
  std::string what = s->take ? s->take(key, value) : std::string("unknown key");
  if (!what.empty()) r.mistakes.push_back({r.line, "[" + s->name + "] " + key + ": " + what});
  return 1;
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadWhole(const std::string& path, std::string& out, int& err) {
  // Not blocking: a FIFO in the file's place is refused, not waited on.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    err = errno;
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return false;
  }
  // Read straight into the text, room for the size and a byte more (the
  // end seen in the same call); grown should the file grow meanwhile.
  out.assign(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1, '\0');
  std::size_t length = 0;
  for (;;) {
    if (length == out.size()) out.resize(2 * out.size());
    ssize_t got = read(fd, out.data() + length, out.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      err = errno;
      close(fd);
      return false;
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  out.resize(length);
  close(fd);
  return true;
}

// A single CRLF anywhere makes added lines end in CRLF; an empty text gets "\n".
std::string LineEnd(std::string_view text) {
  return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

// The section a header line opens, if it is one.
std::optional<std::string> HeaderName(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  std::size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // For "[ab]" the bracket is at 3, so two characters from 1 are the name. What follows the
  // bracket is ignored.
  return Lower(Trim(t.substr(1, close - 1)));
}

// The key of a "key = value" line, if it is one.
std::optional<std::string> KeyName(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
  // The first separator ends the key, so "C = /a:b" gives "c".
  std::size_t eq = t.find_first_of("=:");
  if (eq == std::string_view::npos) return std::nullopt;
  return Lower(Trim(t.substr(0, eq)));
}

}  // namespace

void RegisterSection(Section section) {
  section.name = Lower(section.name);
  // Copied first, because the section is moved from in the same call that needs its name as the
  // key.
  std::string name = section.name;
  Registry().insert_or_assign(name, std::move(section));
}

bool IsRegistered(std::string_view name) {
  return Find(name) != nullptr;
}

void RegisterSectionsLater(void (*registrar)()) {
  RunPendingRegistrar();
  g_pending_registrar = registrar;
}

void ResetRegistry() {
  g_pending_registrar = nullptr;
  RegisteredSoFar().clear();
  AddBuiltIns(RegisteredSoFar());
}

// NO_MOUSE can turn the mouse off but not on.
bool MouseAllowed() {
  const char* no_mouse = std::getenv("NO_MOUSE");
  return MouseSetting() && !(no_mouse && *no_mouse);
}

// The form is checked before the file system is asked. A ';' is refused because it separates the
// entries in the table ApplyDrives builds. stat follows links, so a link to a directory passes.
std::optional<std::string> DriveMappingProblem(std::string_view letter, std::string_view dir) {
  if (letter.size() != 1 ||
      !((letter[0] >= 'A' && letter[0] <= 'Z') || (letter[0] >= 'a' && letter[0] <= 'z'))) {
    return "\"" + std::string(letter) + "\" is not a drive letter";
  }
  if (dir.empty() || dir.front() != '/') {
    return "\"" + std::string(dir) + "\" is not an absolute directory";
  }
  if (dir.find(';') != std::string_view::npos) {
    return "\"" + std::string(dir) + "\" holds a ';', which a drive's directory cannot";
  }
  struct stat st;
  std::string path(dir);
  if (stat(path.c_str(), &st) != 0) return "\"" + path + "\": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "\"" + path + "\" is not a directory";
  return std::nullopt;
}

namespace {

// Every section back at its defaults, before the file at host_path is read
// (or found missing). The sections of a registrar that has not run yet
// have never been given a setting: a missing file leaves them unregistered,
// and the built-in ones unmade while nothing has made them.
void StartAfresh(const std::string& host_path, bool missing) {
  RememberedPath() = host_path;
  if (missing && !g_registry_made) return;
  for (auto& [name, s] : missing ? RegisteredSoFar() : Registry()) {
    if (s.reset) s.reset();
  }
}

}  // namespace

std::vector<std::string> LoadFile(const std::string& host_path, const LoadOptions& options) {
  StartAfresh(host_path, false);
  std::string name = BaseName(host_path);
  std::string text;
  int err = 0;
  if (!ReadWhole(host_path, text, err)) {
    if (err == ENOENT) return {};
    return {name + ": cannot be read: " + std::strerror(err)};
  }
  Reading r;
  r.text = text;
  r.unknown_sections_are_errors = options.unknown_sections_are_errors;
  ini_allow_multiline = false;
  int syntax = ini_parse_stream(ReadLine, &r, Handle, &r);
  if (syntax > 0) {
    r.mistakes.push_back({syntax, "neither \"key = value\" nor a [section]"});
  }
  for (auto& [section_name, s] : Registry()) {
    if (!s.finish) continue;
    for (LineMistake& m : s.finish()) {
      r.mistakes.push_back({m.line, "[" + s.name + "] " + std::move(m.what)});
    }
  }
  std::stable_sort(r.mistakes.begin(), r.mistakes.end(),
                   [](const Mistake& a, const Mistake& b) { return a.line < b.line; });
  std::vector<std::string> out;
  for (const Mistake& m : r.mistakes) {
    out.push_back(name + ":" + std::to_string(m.line) + ": " + m.what);
  }
  if (out.empty()) ApplyDrives();
  return out;
}

std::vector<std::string> Load(const LoadOptions& options) {
  dos::Resolved found = dos::ResolveExisting(kFileName);
  std::string path =
      found.error == 0 ? found.host_path : dos::CurrentHostDir() + "/" + std::string(kFileName);
  if (!path.empty() && path.front() != '/') path = dos::CurrentHostDir() + "/" + path;
  // No entry of the name in any case: no file to open.
  if (found.error == dos::kFileNotFound) {
    StartAfresh(path, true);
    return {};
  }
  return LoadFile(path, options);
}

std::vector<std::string> DrivesVariableProblems(std::string_view value) {
  std::vector<std::string> problems;
  std::size_t start = 0;
  // Running on at start == size catches a trailing ';': in "C=/srv;" (7 characters) the second
  // round starts at 7 and finds an empty entry.
  while (start <= value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view entry = value.substr(start, end - start);
    start = end + 1;
    const std::size_t equals = entry.find('=');
    std::optional<std::string> problem;
    if (entry.empty()) {
      problem = "an empty entry";
    } else if (equals == std::string_view::npos) {
      problem = "not LETTER=/directory";
    } else {
      // Split at the first '=', so a directory's name may contain another.
      problem = DriveMappingProblem(entry.substr(0, equals), entry.substr(equals + 1));
    }
    if (problem) problems.push_back("BWQ_DRIVES: \"" + std::string(entry) + "\": " + *problem);
  }
  return problems;
}

int LoadOrReport(const LoadOptions& options) {
  // A malformed mapping would only show later, as an invalid drive.
  const char* drives = std::getenv("BWQ_DRIVES");
  std::vector<std::string> mistakes =
      drives && *drives ? DrivesVariableProblems(drives) : std::vector<std::string>{};
  if (!mistakes.empty()) {
    for (const std::string& m : mistakes) std::fprintf(stderr, "%s\n", VisibleUtf8(m).c_str());
    return kBadSettingsExit;
  }
  mistakes = Load(options);
  for (const std::string& m : mistakes) std::fprintf(stderr, "%s\n", VisibleUtf8(m).c_str());
  return mistakes.empty() ? 0 : kBadSettingsExit;
}

std::string FilePath() {
  return RememberedPath();
}

std::string WithKey(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view value) {
  const std::string eol = LineEnd(text);
  const std::string want_section = Lower(section);
  const std::string want_key = Lower(key);
  const std::string fresh = std::string(key) + " = " + std::string(value);
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  // Each line as the reader sees it: the first without its byte-order mark.
  auto seen = [&](std::size_t i) {
    std::string_view line = lines[i];
    if (i == 0 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    return line;
  };
  std::string current;
  std::optional<std::size_t> insert_after;  // last line of the wanted section worth keeping
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto h = HeaderName(seen(i))) {
      current = *h;
      if (current == want_section) insert_after = i;
      continue;
    }
    if (current != want_section) continue;
    auto k = KeyName(seen(i));
    if (!k) continue;
    insert_after = i;
    if (*k != want_key) continue;
    // The same key: keep its indentation, its spelling and a comment after it.
    const std::string_view line = lines[i];
    std::string_view body = line;
    while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.remove_suffix(1);
    const std::string_view ending = line.substr(body.size());
    const std::string_view own = seen(i);
    const std::size_t lead = line.size() - own.size();  // the byte-order mark
    std::size_t indent = body.find_first_not_of(kBlanks, lead);
    std::size_t eq = body.find_first_of("=:", lead);
    if (indent == std::string_view::npos || eq == std::string_view::npos || eq < indent) {
      indent = eq = std::min(eq, body.size());
    }
    std::string_view spelt = Trim(body.substr(indent, eq - indent));
    std::string comment;
    for (std::size_t c = eq; (c = body.find(';', c + 1)) != std::string_view::npos;) {
      if (kBlanks.find(body[c - 1]) != std::string_view::npos) {
        comment = " " + std::string(body.substr(c));
        break;
      }
    }
    // A comment that would take the line past what the reader takes goes.
    if (spelt.size() + 3 + value.size() + comment.size() > kLongestLine) comment.clear();
    std::string out;
    for (std::size_t j = 0; j < i; ++j) out += lines[j];
    out += std::string(body.substr(0, indent)) + std::string(spelt) + " = " + std::string(value) +
           comment + std::string(ending.empty() ? std::string_view(eol) : ending);
    for (std::size_t j = i + 1; j < lines.size(); ++j) out += lines[j];
    return out;
  }
  std::string out;
  if (insert_after) {
    for (std::size_t j = 0; j < lines.size(); ++j) {
      out += lines[j];
      if (j == *insert_after) {
        if (out.empty() || out.back() != '\n') out += eol;
        out += fresh + eol;
      }
    }
    return out;
  }
  out = std::string(text);
  if (!out.empty() && out.back() != '\n') out += eol;
  if (!out.empty()) out += eol;
  out += "[" + std::string(section) + "]" + eol + fresh + eol;
  return out;
}

std::string SaveKey(std::string_view section, std::string_view key, std::string_view value) {
  std::string path = FilePath();
  if (path.empty()) path = dos::CurrentHostDir() + "/" + std::string(kFileName);
  // Taken before the link is followed, so messages name the file as the caller knows it.
  std::string name = BaseName(path);
  // Through a symbolic link to the file it names, which is then replaced.
  if (char* real = realpath(path.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string old;
  int err = 0;
  struct stat st {};
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists) {
    // The mode bits are tested as well because access lets root write regardless of them. The test
    // is needed at all because rename asks for write permission on the directory, not on the file
    // it replaces.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0) {
      return name + " is read-only";
    }
    if (!ReadWhole(path, old, err)) return name + " cannot be read: " + std::strerror(err);
  }
  std::string text = WithKey(old, section, key, value);
  std::string dir = path.substr(0, path.rfind('/') + 1);
  // Beside the target, since rename cannot cross file systems. "/srv/a.ini" gives
  // "/srv/.a.ini.XXXXXX", and mkstemp overwrites the X's with the name it chose.
  std::string temp = dir + "." + BaseName(path) + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return name + " cannot be written: " + std::strerror(errno);
  // Takes the error number as an argument, because close and unlink may change errno. For use
  // while fd is still open.
  auto fail = [&](int e) {
    close(fd);
    unlink(temp.c_str());
    return name + " cannot be written: " + std::strerror(e);
  };
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    // A short write goes round again with the rest; a write of 0 bytes counts as a full disk, so
    // the loop cannot spin.
    if (put <= 0) return fail(put < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(put);
  }
  if (exists) {
    // mkstemp creates the file for its owner alone, so the old permissions are put back; the mask
    // drops the file type bits.
    fchmod(fd, st.st_mode & 07777);
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Another owner's file saved by root stays readable by its mode; the
      // owner is kept where the system lets us.
    }
  } else {
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives a new
    // file 0644.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  // The data must be on disk before the rename, or a crash could leave the settings name on an
  // incomplete file.
  if (fsync(fd) != 0) return fail(errno);
  // close can still report a failed write. fail is not used from here on, as it would close fd a
  // second time.
  if (close(fd) != 0) {
    int e = errno;
    unlink(temp.c_str());
    return name + " cannot be written: " + std::strerror(e);
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    int e = errno;
    unlink(temp.c_str());
    return name + " cannot be written: " + std::strerror(e);
  }
  // The running program takes the value once the file holds it, with the key folded as Handle
  // would pass it.
  if (Section* s = Find(section); s && s->take) s->take(Lower(key), value);
  return {};
}

}  // namespace bwq::settings
