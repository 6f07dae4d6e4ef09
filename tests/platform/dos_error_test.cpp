/*
 * Pins how host errno values turn into DOS error numbers, zero staying zero. Several host errors
 * share one number: a full disk, an oversized file and an exceeded quota all give 101.
 */
#include "platform/dos/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace bwq::dos {
namespace {

TEST(DosErrorTest, HostErrorsReadAsDosNumbers) {
  struct Case {
    int err;
    int dos;
  };
  const Case cases[] = {
      {0, 0},         {ENOENT, 2}, {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},    {EMFILE, 4},
      {ENFILE, 4},    {EACCES, 5}, {EPERM, 5},    {EROFS, 5},        {EEXIST, 5},   {ETXTBSY, 5},
      {ENOTEMPTY, 5}, {EISDIR, 5}, {EBADF, 6},    {ENOMEM, 8},       {EBUSY, 16},   {EXDEV, 17},
      {ENODEV, 21},   {EIO, 30},   {ENOSPC, 101}, {EFBIG, 101},      {EDQUOT, 101}, {EPROTO, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(FromErrno(c.err), c.dos) << "errno " << c.err;
}

// EIO gives 30 in the general mapping and 29 here; the other two values match the general table.
TEST(DosErrorTest, AnIoErrorWhileWritingIsAWriteFault) {
  EXPECT_EQ(FromWriteErrno(EIO), 29);
  EXPECT_EQ(FromWriteErrno(ENOSPC), 101);
  EXPECT_EQ(FromWriteErrno(EACCES), 5);
}

}  // namespace
}  // namespace bwq::dos
