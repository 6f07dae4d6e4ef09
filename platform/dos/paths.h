// DOS paths on the host file system.
//
// A DOS path uses \ or / between names, may start with a drive letter and a
// colon, and its names are code page 437 bytes matched without regard to
// case against the host's (UTF-8) names, component by component; an exact
// match wins over a case-folded one. Drive letters map to host directories
// through BWQ_DRIVES ("C=/srv/bbs;D=/mnt/files"); an unmapped drive is an
// invalid drive (error 15). A path without a drive letter is a host path,
// relative to the current directory or absolute ("/..."); a path that starts
// with a backslash starts at the root of the current drive when that drive is
// mapped, else at the host's root. "c:" alone and "c:name" start from the
// current directory of drive C. ".." never climbs above a drive's root (path
// not found) and is taken by name, not through symbolic links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bwq::dos {

struct Resolved {
  int error = 0;          // 0, or the DOS error number (2, 3, 5, 15)
  std::string host_path;  // UTF-8 host path when error is 0
  char drive = 0;         // the drive the path lies on ('A'..'Z'), 0 for none
  // For a missing file or directory (2, 3): the host path looked for, its
  // names matched as far as they were found and the rest as typed.
  std::string looked_for;
  // When error is 0: the type and permissions of host_path as its last name
  // was found (lstat, no symbolic link), or 0 when they were not seen.
  uint32_t mode = 0;
};

// Drive table. Reads BWQ_DRIVES on first use; tests may set it directly.
void SetDriveTable(std::string_view table);  // same syntax as BWQ_DRIVES
// Host directory of drive letter ('A'..'Z', any case), if mapped.
std::optional<std::string> DriveRoot(char letter);
// The current drive letter (upper case): the drive whose root holds the
// host's current directory, else the one made current by the last change of
// directory with a drive letter, else 'C'.
char CurrentDrive();

// Resolves a path to an existing file or directory (every component must exist).
Resolved ResolveExisting(std::string_view dos_path);
// Resolves a path whose last component may not exist yet (for create, make
// directory, rename target): the directories before it must exist; an
// existing last component is matched by case as above, a new one is
// translated to UTF-8 as typed.
Resolved ResolveForCreate(std::string_view dos_path);

// Where a path lies when each of its names is there as written (the host
// path ResolveExisting gives then): for names from the current directory
// or from the root of a mapped drive ("c:\\bw\\Bwquen.Mnu"), none empty,
// "." or ".."; empty for any other path or when the start is unknown. For a
// first try that the system call itself settles, before the whole lookup.
std::string HostPathAsWritten(std::string_view dos_path);

// One line that tells the user what to do about a path that failed with
// error: for an unmapped drive (15), its letter and how to map it (in
// BWQ_DRIVES, or while that is not set, in BWQuen.ini's [drives]); for a
// missing file or directory (2, 3), the host path that was tried.
// Empty when there is nothing to add.
std::string PathFailureHint(int error, std::string_view dos_path);

// An entry of a host directory: its host (UTF-8) name and, for a plain
// file or a symbolic link to one, when looked at closer, its size and the
// time of its last change (seconds since 1970).
struct DirectoryEntry {
  std::string host_name;
  bool plain_file = false;
  int64_t size = 0;
  int64_t modified = 0;
};
// The entries of a host directory but "." and "..", in the directory's own
// order; with look_closer each is looked at (through symbolic links) for
// the rest. 0, or 5 when the directory may not be read, 2 when it cannot
// be opened otherwise.
int ReadDirectory(const std::string& host_dir, std::vector<DirectoryEntry>& entries,
                  bool look_closer);

// Host (UTF-8) name for a code page 437 name, and back. Names that are not
// valid UTF-8 or hold no code page 437 character are kept byte for byte.
std::string NameToHost(std::string_view cp437);
std::string NameFromHost(std::string_view utf8);

}  // namespace bwq::dos
