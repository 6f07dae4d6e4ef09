// A picker of the regular files of the current directory, drawn inside the
// top window: newest first, each with its size and date. Up/Down, PgUp/PgDn,
// Home/End, first letters and the mouse (list_mouse.h) move; Enter, or a
// click on the selected file, picks the file for this time, F2 picks it to
// be kept from now on (the caller saves that), Esc returns with nothing. The window's frame is left
// as it is and its inside is cleared again on the way out.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bwq {

struct FileEntry {
  std::string name;  // code page 437, as DOS names are shown
  int64_t size = 0;
  std::time_t modified = 0;
};

// The regular files of a host directory (symbolic links to regular files
// included), newest first, then by name.
std::vector<FileEntry> ListRegularFiles(const std::string& host_dir);

struct PickedFile {
  std::string name;       // code page 437
  bool remember = false;  // F2: make it the file from now on
};

// heading: one line above the list (the reason the picker is shown). Lists
// the current directory. Without offer_remember F2 is neither offered nor
// taken (for a caller that keeps no choice).
std::optional<PickedFile> PickFile(std::string_view heading, bool offer_remember = true);

}  // namespace bwq
