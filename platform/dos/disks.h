// Free space and total size of the drives. The utilities ask the installed
// Disks, which are the host's file systems unless a test installs fixed
// figures (tests/support).
#pragma once

#include <cstdint>

namespace bwq::dos {

// In bytes, 64-bit: the old 32-bit counts would show wrong numbers on
// today's disks. -1 for both when the drive does not exist.
struct DiskFigures {
  int64_t free_bytes = -1;
  int64_t size_bytes = -1;
};

class Disks {
 public:
  virtual ~Disks() = default;
  // Drive number d: 0 the current drive, 1 A, 2 B, ...
  virtual DiskFigures Figures(int drive) = 0;
};

// The file systems under the drive table (statvfs of the drive's root; the
// current directory's when it lies on no mapped drive).
class HostDisks : public Disks {
 public:
  DiskFigures Figures(int drive) override;
};

// The disks the utilities ask: the host's unless others are installed
// (HostParts::disks, host.h).
Disks& CurrentDisks();

}  // namespace bwq::dos
