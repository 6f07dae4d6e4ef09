// Copying and moving one file for the DOS utilities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bwq::shell {

// Size of the one heap buffer a copy goes through.
constexpr std::size_t kCopyBlockSize = 16384;

// Copies the file Source to Dest (an existing Dest is replaced, keeping its
// permissions); with Move the source does not survive: a rename where DOS
// allows it, else a copy followed by erasing the source. Result: 0 on
// success, 5 when both names are equal or name the same file, when the
// source is no regular file (a FIFO, a device, a directory) or Dest is a
// read-only file or no file, else the DOS error code of the step that
// failed. The copy goes to a new file beside Dest, renamed over it once
// complete: a failed copy leaves Dest as it was and no partial file, and
// never erases the source.
void CopyFile(std::string_view Source, std::string_view Dest, uint16_t& Result, bool Move);

}  // namespace bwq::shell
