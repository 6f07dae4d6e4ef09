#include "platform/dos/dos_error.h"

#include <cerrno>

namespace bwq::dos {

// How host failures read as DOS error numbers:
//
//   errno                                   DOS number
//   0                                         0  no error
//   ENOENT                                    2  file not found (the path
//                                               resolver gives 3 itself when a
//                                               directory on the way is missing)
//   ENOTDIR, ENAMETOOLONG, ELOOP              3  path not found
//   EMFILE, ENFILE                            4  too many open files
//   EACCES, EPERM, EROFS, EEXIST, ETXTBSY,
//   EISDIR, ENOTEMPTY, EINVAL, EMLINK         5  access denied (DOS answers a
//                                               directory that is not empty,
//                                               and a name that exists, so)
//   EBADF                                     6  invalid handle
//   ENOMEM                                    8  not enough memory
//   EBUSY                                    16  removing the current directory
//   EXDEV                                    17  not the same device
//   ENXIO, ENODEV, ENOMEDIUM, ESTALE         21  drive not ready
//   EIO                                      30  read fault (29 for a write,
//                                               see FromWriteErrno)
//   ENOSPC, EFBIG, EDQUOT                   101  disk full
//   anything else                             5  access denied
int FromErrno(int err) {
  switch (err) {
    case 0:
      return kOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNotEnoughMemory;
    case EBUSY:
      return kCurrentDirectory;
    case EXDEV:
      return kNotSameDevice;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
      return kDriveNotReady;
    case EIO:
      return kDiskReadError;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskFull;
    default:
      return kAccessDenied;
  }
}

int FromWriteErrno(int err) {
  return err == EIO ? kDiskWriteError : FromErrno(err);
}

}  // namespace bwq::dos
