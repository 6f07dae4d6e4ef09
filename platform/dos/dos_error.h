// DOS error numbers, as the programs report them and use them as exit codes.
#pragma once

namespace bwq::dos {

constexpr int kOk = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kNotEnoughMemory = 8;
constexpr int kInvalidDrive = 15;
constexpr int kCurrentDirectory = 16;  // removing the current directory
constexpr int kNotSameDevice = 17;
constexpr int kNoMoreFiles = 18;
constexpr int kDriveNotReady = 21;
constexpr int kDiskReadError = 30;  // I/O error while reading
constexpr int kDiskWriteError = 29;
constexpr int kReadPastEnd = 100;  // record read past the end, or a short read
constexpr int kDiskFull = 101;     // short write or disk full
constexpr int kFileNotOpen = 103;

// The DOS number for a host errno value (see the table in dos_error.cpp).
int FromErrno(int err);
// The same for a failed write: an I/O error is a write fault (29), not a
// read fault (30).
int FromWriteErrno(int err);

}  // namespace bwq::dos
