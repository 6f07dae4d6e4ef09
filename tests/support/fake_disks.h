// Disks of fixed figures for the tests.
#pragma once

#include <cstdint>
#include <map>

#include "platform/dos/disks.h"

namespace bwq::dos {

// Fixed figures per drive number; a drive not given does not exist.
class FakeDisks : public Disks {
 public:
  void Set(int drive, int64_t free_bytes, int64_t size_bytes) {
    drives_[drive] = {free_bytes, size_bytes};
  }
  DiskFigures Figures(int drive) override {
    auto it = drives_.find(drive);
    return it == drives_.end() ? DiskFigures{} : it->second;
  }

 private:
  std::map<int, DiskFigures> drives_;
};

}  // namespace bwq::dos
