#include "shell/copy_file.h"

#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"

namespace bwq::shell {

namespace {

// The bytes from the source to the destination, by the kernel where it
// copies between these two files, else (or for what it left) in blocks
// through one buffer: 0, or the DOS error of the read or write that failed.
int CopyBlocks(dos::BlockFile& source, dos::ReplacementFile& dest) {
  bool whole = false;
  if (int err = dest.CopyFrom(source, whole); err != 0 || whole) return err;
  std::vector<uint8_t> buffer(kCopyBlockSize);
  for (;;) {
    std::size_t got = 0;
    if (int err = source.Read(buffer.data(), buffer.size(), got); err != 0) return err;
    if (got == 0) return 0;
    if (int err = dest.Write(buffer.data(), got); err != 0) return err;
  }
}

// Copies the open source to Dest: 0, or the DOS error of the step that
// failed. The new contents take the destination's place only once they are
// complete and on the disk: a copy that fails leaves the old destination as
// it was.
int CopyOver(dos::BlockFile& source, std::string_view Dest) {
  dos::ReplacementFile dest;
  if (int err = dest.Open(Dest); err != 0) return err;
  if (int err = CopyBlocks(source, dest); err != 0) return err;
  return dest.Commit();
}

}  // namespace

void CopyFile(std::string_view Source, std::string_view Dest, uint16_t& Result, bool Move) {
  if (Source == Dest) {
    Result = dos::kAccessDenied;
    return;
  }
  // Only a file is copied: a FIFO would wait for a writer for ever, a device
  // such as /dev/zero never ends, a directory has no bytes. Looked at before
  // opening, which would already wait for a FIFO's writer.
  if (int err = dos::CheckPlainFile(Source); err != 0) {
    Result = static_cast<uint16_t>(err);
    return;
  }
  dos::BlockFile source;
  if (int err = source.OpenRead(Source); err != 0) {
    Result = static_cast<uint16_t>(err);
    return;
  }
  Result = 0;
  // Dest already naming the very file open as source (another letter case,
  // a link, another drive letter mapped onto the same directory): replacing
  // it would lose the source, so such a copy is refused before anything is
  // touched.
  if (dos::SameFile(source, Dest)) {
    Result = dos::kAccessDenied;
    return;
  }
  // A move within one drive is a rename; DOS refuses it across drives and
  // onto an existing name, and then the file is copied and the source erased.
  if (Move && dos::Rename(Source, Dest) == 0) return;

  const int err = CopyOver(source, Dest);
  // Opened for reading only: closing it cannot lose anything.
  source.Close();
  if (err != 0) {
    Result = static_cast<uint16_t>(err);
    return;
  }
  // The source goes only once its copy is complete and in place.
  if (Move) Result = static_cast<uint16_t>(dos::Erase(Source));
}

}  // namespace bwq::shell
