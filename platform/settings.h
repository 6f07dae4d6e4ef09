// BWQuen.ini, the optional settings file of all three programs, found
// without regard to case in the directory a program starts in and read with
// inih. Each [section] belongs to the code that registered it; a mistake in
// the file (an unknown section or key, a bad value, a line that is neither
// "key = value" nor "[section]") is reported as "BWQuen.ini:LINE: what is
// wrong" before the screen is taken, and the program ends with
// kBadSettingsExit.
//
// Adding a section: before Load runs (at the start of the program's main, or
// from the code that owns the section), call
//
//     settings::RegisterSection({"mysection", TakeMyKey, ForgetMyKeys});
//
// (or register it from a function given to RegisterSectionsLater).
// TakeMyKey(key, value) gets each key of the section (the key folded to
// lower case, the value with its surrounding blanks removed) and gives ""
// when it takes it, or what is wrong ("unknown key", "not a number: x"),
// which Load reports with the line number. ForgetMyKeys (may be empty) puts
// the section's values back to their defaults; Load calls it first, so a
// reload starts afresh. Section names are matched without regard to case.
// Built in: [drives] and [terminal] (below). The shell adds [logs] and
// [printer].
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bwq::settings {

inline constexpr std::string_view kFileName = "BWQuen.ini";
// Exit code of a program whose settings file holds a mistake (sysexits'
// EX_CONFIG; no DOS error number of this system's uses it).
inline constexpr int kBadSettingsExit = 78;

using KeyHandler = std::function<std::string(std::string_view key, std::string_view value)>;

// A mistake that a section finds itself, with its line.
struct LineMistake {
  int line = 0;
  std::string what;
};

// For a section whose keys may repeat and whose checks need lines (the
// layouts of the board's data files): every key as written (case kept),
// its value and its line; "" or what is wrong.
using LineKeyHandler =
    std::function<std::string(std::string_view key, std::string_view value, int line)>;

struct Section {
  std::string name;
  KeyHandler take;
  std::function<void()> reset;
  // When set, it gets the keys instead of take, and a key may be given more
  // than once.
  LineKeyHandler take_line = {};
  // Called once the whole file is read: the mistakes only the whole section
  // shows (a field past the record's end), reported with the others.
  std::function<std::vector<LineMistake>()> finish = {};
};

// Adds a section, or replaces the one of the same name.
void RegisterSection(Section section);
// Has registrar (which calls RegisterSection) run when the sections are
// first needed: before the settings file is read, a section is looked up or
// another is registered; a missing file needs none. For a program's own
// sections, whose values until then are their defaults: while there is no
// settings file, start-up does without them.
void RegisterSectionsLater(void (*registrar)());
bool IsRegistered(std::string_view name);
// Forgets every registered section but the built-in ones (for tests).
void ResetRegistry();

struct LoadOptions {
  // Programs that read only some sections (the two editors read [drives])
  // pass false: the sections of the other programs are then passed over
  // unchecked, and the shell reports their mistakes.
  bool unknown_sections_are_errors = true;
};

// Reads the settings file of the current directory (a missing one is no
// mistake and leaves every section at its defaults); remembers the
// directory for SaveKey. Gives the mistakes, each as "NAME:LINE: what".
std::vector<std::string> Load(const LoadOptions& options = {});
// The same for the file at a host path; name is how the file is named in
// the messages.
std::vector<std::string> LoadFile(const std::string& host_path, const LoadOptions& options = {});

// For a program's main: checks BWQ_DRIVES when it is set (its mistakes are
// reported alone: the file is not read then) and loads, writes each mistake
// as a line to standard error and gives kBadSettingsExit, or 0 when all is
// well.
int LoadOrReport(const LoadOptions& options = {});

// The host path of the settings file that Load read, or where a saved
// setting creates it.
std::string FilePath();

// Sets section's key to value in the settings file: only that line changes
// (or one is added at the end of the section, or the section at the end of
// the file), every other line and comment stays, and the file is replaced
// at once (a temporary file beside it, then a rename) so that a failure
// leaves the old one whole. Gives "" or what went wrong.
std::string SaveKey(std::string_view section, std::string_view key, std::string_view value);
// The text transformation behind SaveKey.
std::string WithKey(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view value);

// [drives]: "C = /srv/bbs" maps drive letters to host directories, as
// BWQ_DRIVES does; used when BWQ_DRIVES is not set (the environment wins).
// A key must be one letter, its directory absolute and existing. The same
// check of one mapping, for BWQ_DRIVES's entries: gives what is wrong.
std::optional<std::string> DriveMappingProblem(std::string_view letter, std::string_view dir);
// What is wrong with each entry of a BWQ_DRIVES value ("C=/srv;D=/mnt"):
// an empty entry, one without "=", or one whose mapping DriveMappingProblem
// finds fault with, each as 'BWQ_DRIVES: "ENTRY": what'. Empty when all is
// well.
std::vector<std::string> DrivesVariableProblems(std::string_view value);

// [terminal]: "mouse = off" (or no, false, 0; on, yes, true and 1 are the
// default) keeps the terminal from reporting the mouse. NO_MOUSE set and not
// empty in the environment does the same. True when neither says so.
bool MouseAllowed();

}  // namespace bwq::settings
