/*
 * Keeps a borrowed pointer to the disks in use; null selects a static HostDisks.
 */
#include "platform/dos/disks.h"

namespace bwq::dos {
namespace {

Disks* installed = nullptr;

}  // namespace

void InstallDisks(Disks* disks) {
  installed = disks;
}

Disks& CurrentDisks() {
  static HostDisks host;
  return installed ? *installed : host;
}

}  // namespace bwq::dos
