#include "shell/copy_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace bwq::shell {

namespace {

// True when Dest already exists and is the very file open as source: the
// same name in another letter case, a relative against a full path, a link,
// or another drive letter mapped onto the same directory. Creating Dest
// would truncate the source, so such a copy is refused before anything is
// touched.
bool NamesOpenSource(const dos::BlockFile& source, std::string_view dest) {
  struct stat src {};
  if (::fstat(source.Fd(), &src) != 0) return false;
  dos::Resolved resolved = dos::ResolveExisting(dest);
  if (resolved.error != 0) return false;
  struct stat dst {};
  if (::stat(resolved.host_path.c_str(), &dst) != 0) return false;
  return src.st_dev == dst.st_dev && src.st_ino == dst.st_ino;
}

// The blocks from one open file to the other: 0, or the DOS error of the
// read or write that failed.
int CopyBlocks(dos::BlockFile& source, dos::BlockFile& dest) {
  std::vector<uint8_t> buffer(kCopyBlockSize);
  for (;;) {
    std::size_t got = 0;
    if (int err = source.Read(buffer.data(), buffer.size(), got); err != 0) return err;
    if (got == 0) break;
    if (int err = dest.Write(buffer.data(), got); err != 0) return err;
  }
  return 0;
}

}  // namespace

void CopyFile(std::string_view Source, std::string_view Dest, uint16_t& Result, bool Move) {
  if (Source == Dest) {
    Result = dos::kAccessDenied;
    return;
  }
  dos::BlockFile source;
  if (int err = source.OpenExisting(Source); err != 0) {
    Result = static_cast<uint16_t>(err);
    return;
  }
  Result = 0;
  if (NamesOpenSource(source, Dest)) {
    Result = dos::kAccessDenied;
    return;
  }
  // A move within one drive is a rename; DOS refuses it across drives and
  // onto an existing name, and then the file is copied and the source erased.
  if (Move && dos::Rename(Source, Dest) == 0) return;

  dos::BlockFile dest;
  if (int err = dest.Create(Dest); err != 0) {
    Result = static_cast<uint16_t>(err);
    return;
  }
  const std::string written = dest.HostPath();
  int err = CopyBlocks(source, dest);
  int close_source = source.Close();
  int close_dest = dest.Close();
  if (err == 0) err = close_dest;
  if (err != 0) {
    // Half a file under the new name would pass for a copy; the sysop asked
    // for it to be overwritten, so nothing worth keeping is lost. Erased by
    // the host name it was created under, so no other file can be hit.
    ::unlink(written.c_str());
    Result = static_cast<uint16_t>(err);
    return;
  }
  // The copy is complete on disk; a failed close of the source (opened for
  // reading and writing, nothing written) is reported but loses nothing.
  if (close_source != 0) {
    Result = static_cast<uint16_t>(close_source);
    return;
  }
  if (Move) Result = static_cast<uint16_t>(dos::Erase(Source));
}

}  // namespace bwq::shell
