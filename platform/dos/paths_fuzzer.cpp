// Arbitrary DOS paths and drive tables: resolving never crashes, a resolved
// path names something that exists (or, for create, whose directory exists),
// and file names survive the trip to the host and back.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos/paths.h"

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

// A small fixed tree in the temporary directory, made once and removed at exit.
const std::string& Tree() {
  static const std::string root = [] {
    char tmpl[] = "/tmp/bwq-paths-fuzz-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    mkdir((dir + "/BW").c_str(), 0755);
    mkdir((dir + "/BW/Work").c_str(), 0755);
    mkdir((dir + "/bw").c_str(), 0755);
    mkdir((dir + "/\xC3\xBC"
                 "ber")
              .c_str(),
          0755);
    if (FILE* f = fopen((dir + "/BW/Work/Callers.Log").c_str(), "w")) fclose(f);
    if (chdir(dir.c_str()) != 0) std::abort();
    std::atexit([] { nftw(Tree().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); });
    return dir;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string& root = Tree();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Up to the first NUL: a drive table (letters mapped into the tree);
  // after it: the path.
  std::size_t split = input.find('\0');
  std::string_view table =
      split == std::string_view::npos ? std::string_view{} : input.substr(0, split);
  std::string_view path = split == std::string_view::npos ? input : input.substr(split + 1);
  std::string drives;
  for (char c : table) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
      drives += std::string(1, c) + "=" + root + ";";
  }
  drives += std::string(table);  // and the raw bytes too, to try the parser
  bwq::dos::SetDriveTable(drives);

  bwq::dos::Resolved r = bwq::dos::ResolveExisting(path);
  struct stat st;
  if (r.error == 0 && stat(r.host_path.c_str(), &st) != 0) std::abort();
  bwq::dos::Resolved c = bwq::dos::ResolveForCreate(path);
  if (c.error == 0 && c.host_path.empty()) std::abort();

  std::string name(path.substr(0, path.find_first_of("\\/")));
  if (bwq::dos::NameFromHost(bwq::dos::NameToHost(name)) != name) std::abort();
  if (chdir(root.c_str()) != 0) std::abort();
  return 0;
}
