#include "platform/dos/environment.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/dos/case_fold.h"
#include "platform/dos/paths.h"

extern char** environ;

namespace bwq::dos {
namespace {

// A file (not a directory) of that name exists.
bool IsFile(std::string_view dos_name) {
  Resolved r = ResolveExisting(dos_name);
  if (r.error != 0) return false;
  struct stat st;
  return stat(r.host_path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A DOS list separates its directories with ';' and may hold drive colons;
// the host's PATH separates them with ':'. A single DOS directory ("c:\bw")
// has no ';', so a backslash or a leading drive letter also makes a DOS list.
std::vector<std::string_view> SplitList(std::string_view list, bool& dos) {
  bool leading_drive = list.size() >= 2 && list[1] == ':' &&
                       ((list[0] >= 'A' && list[0] <= 'Z') || (list[0] >= 'a' && list[0] <= 'z')) &&
                       (list.size() == 2 || list[2] == '\\' || list[2] == '/');
  dos = list.find(';') != std::string_view::npos || list.find('\\') != std::string_view::npos ||
        leading_drive;
  char separator = dos ? ';' : ':';
  std::vector<std::string_view> dirs;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(separator, start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view dir = list.substr(start, end - start);
    while (!dir.empty() && dir.front() == ' ') dir.remove_prefix(1);
    while (!dir.empty() && dir.back() == ' ') dir.remove_suffix(1);
    if (!dir.empty()) dirs.push_back(dir);
    start = end + 1;
  }
  return dirs;
}

}  // namespace

int EnvCount() {
  int n = 0;
  if (environ) {
    while (environ[n]) ++n;
  }
  return n;
}

std::string EnvStr(int i) {
  if (i < 1 || i > EnvCount()) return {};
  return environ[i - 1];
}

std::string GetEnv(std::string_view name) {
  if (name.empty() || name.find('=') != std::string_view::npos || !environ) return {};
  // An exact match wins when the host holds the name in two spellings.
  const char* folded = nullptr;
  for (char** entry = environ; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    std::string_view entry_name(*entry, static_cast<std::size_t>(equals - *entry));
    if (entry_name == name) return equals + 1;
    if (!folded && SameIgnoringCase(entry_name, name)) folded = equals + 1;
  }
  return folded ? folded : std::string();
}

std::string FSearch(std::string_view name, std::string_view dir_list) {
  if (name.empty()) return {};
  if (IsFile(name)) return std::string(name);
  bool dos = false;
  for (std::string_view dir : SplitList(dir_list, dos)) {
    std::string candidate(dir);
    bool host_dir = !dos || (dir.find('\\') == std::string_view::npos && dir[0] == '/');
    char last = candidate.back();
    if (last != '\\' && last != '/' && !(candidate.size() == 2 && last == ':')) {
      candidate += host_dir ? '/' : '\\';
    }
    candidate += name;
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace bwq::dos
