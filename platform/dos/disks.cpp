/*
 * Gives the installed Disks if any, otherwise one shared HostDisks.
 */
#include "platform/dos/disks.h"

#include "platform/host.h"

namespace bwq::dos {

Disks& CurrentDisks() {
  static HostDisks host;
  Disks* installed = host::Parts().disks;
  return installed ? *installed : host;
}

}  // namespace bwq::dos
