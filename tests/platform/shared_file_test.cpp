// Data files shared between nodes: byte-offset reads and writes, and record
// locks against another process.
#include "platform/dos/shared_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"
#include "platform/host.h"
#include "tests/platform/other_node_lock.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/headless_host.h"

namespace bwq::dos {
namespace {

using bwq::testing::OtherNodeLock;

// Gives a test a file of 100 equal bytes, so that a changed byte stands out and ranges are easy to
// count. The host supplies the clock that the lock waits are measured with.
class SharedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteFile("USERS.BBS", std::string(100, 'u'));
    dir.Cd("");
  }
  bwq::testing::DosTestDir dir;
  HeadlessHost host;
};

TEST_F(SharedFileTest, ReadsAndWritesAtOffsetsByDosName) {
  SharedFile file;
  // The name is given in lower case although the file on disk is in upper case.
  ASSERT_EQ(file.Open("users.bbs", true), 0);
  const uint8_t bytes[] = {'A', 'B'};
  // Bytes 10 and 11 become A and B, so the four bytes from 9 read "uABu".
  ASSERT_EQ(file.WriteAt(10, bytes, 2), 0);
  uint8_t back[4];
  std::size_t done = 0;
  ASSERT_EQ(file.ReadAt(9, back, 4, done), 0);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 4), "uABu");
  // Two bytes are left after offset 98. A short read at the end of the file is a success, and done
  // tells how much arrived.
  ASSERT_EQ(file.ReadAt(98, back, 4, done), 0);
  EXPECT_EQ(done, 2u);
  int64_t size = 0;
  ASSERT_EQ(file.Size(size), 0);
  EXPECT_EQ(size, 100);
  EXPECT_EQ(file.Sync(), 0);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(dir.ReadFile("USERS.BBS").substr(8, 4), "uuAB");
}

// A FIFO or a device where a data file should be is refused at once by
// every kind of open, for reading or writing: none waits for a writer.
TEST_F(SharedFileTest, WhatIsNotAPlainFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(dir.Path("PIPE.BBS").c_str(), 0644), 0);
  for (const std::string name : {"PIPE.BBS", "/dev/null"}) {
    SCOPED_TRACE(name);
    for (bool writable : {false, true}) {
      SharedFile shared;
      EXPECT_EQ(shared.Open(name, writable), kAccessDenied);
    }
    RecordFile records;
    EXPECT_EQ(records.OpenExisting(name, 10), kAccessDenied);
    EXPECT_EQ(records.Create(name, 10), kAccessDenied);
    BlockFile blocks;
    EXPECT_EQ(blocks.OpenRead(name), kAccessDenied);
    EXPECT_EQ(blocks.OpenExisting(name), kAccessDenied);
    EXPECT_FALSE(CanOpenReadWrite(name));
  }
  // A plain file opened so reads and writes as ever: in blocking mode.
  BlockFile plain;
  ASSERT_EQ(plain.OpenExisting("USERS.BBS"), 0);
  EXPECT_EQ(fcntl(plain.Fd(), F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(SharedFileTest, AReadOnlyOpenWritesNothing) {
  SharedFile file;
  // Opening for reading must fail on a missing name rather than create the file.
  EXPECT_EQ(file.Open("nothere.bbs", false), kFileNotFound);
  ASSERT_EQ(file.Open("USERS.BBS", false), 0);
  const uint8_t b = 'x';
  EXPECT_EQ(file.WriteAt(0, &b, 1), kAccessDenied);
  EXPECT_EQ(dir.ReadFile("USERS.BBS"), std::string(100, 'u'));
}

TEST_F(SharedFileTest, ALockOfAnotherNodeIsWaitedForThenRefused) {
  SharedFile file;
  ASSERT_EQ(file.Open("USERS.BBS", true), 0);
  // The other process holds bytes 20 to 29. The request for 25 to 34 overlaps it in five bytes,
  // which is enough to be refused.
  OtherNodeLock other(dir.Path("USERS.BBS"), 20, 10);
  ASSERT_TRUE(other.Held());

  RangeLock lock;
  const int64_t before = host.time.now_ms;
  EXPECT_EQ(lock.Acquire(file, 25, 10, LockKind::kExclusive, kRecordLockWaitMs), kLockViolation);
  EXPECT_FALSE(lock.Held());
  // The whole wait, and not a moment past it.
  EXPECT_EQ(host.time.now_ms - before, kRecordLockWaitMs);
  // Reading under a shared lock is refused too: the other node writes there.
  EXPECT_EQ(lock.Acquire(file, 20, 1, LockKind::kShared, 0), kLockViolation);
  // A length of 0 reaches from the offset to the end of the file, so the lock at 20 is found from
  // 0.
  EXPECT_TRUE(RangeLocked(file, 0, 0, LockKind::kShared));

  // The bytes next to it are free.
  EXPECT_EQ(lock.Acquire(file, 30, 10, LockKind::kExclusive, 0), 0);
  EXPECT_TRUE(lock.Held());
  lock.Release();
  EXPECT_FALSE(RangeLocked(file, 30, 70, LockKind::kExclusive));

  other.Release();
  EXPECT_FALSE(RangeLocked(file, 0, 0, LockKind::kExclusive));
  // The same range that was refused above is granted once the other process has let go.
  EXPECT_EQ(lock.Acquire(file, 25, 10, LockKind::kExclusive, 0), 0);
}

TEST_F(SharedFileTest, ALockIsSeenByAnotherNodeAndEndsWithItsHolder) {
  SharedFile file;
  ASSERT_EQ(file.Open("USERS.BBS", true), 0);
  {
    // The inner block ends the lock by destroying it, without a call to Release. Byte 5 lies
    // within 0 to 9, so the other process fails inside the block and succeeds after it.
    RangeLock lock;
    ASSERT_EQ(lock.Acquire(file, 0, 10, LockKind::kExclusive, 0), 0);
    OtherNodeLock other(dir.Path("USERS.BBS"), 5, 1);
    EXPECT_FALSE(other.Held());
  }
  OtherNodeLock other(dir.Path("USERS.BBS"), 5, 1);
  EXPECT_TRUE(other.Held());
}

// Traditional POSIX record locks belong to the process and do not conflict within it. This test
// needs locks that belong to the opening, so that two parts of one program exclude each other.
TEST_F(SharedFileTest, TwoOpeningsInOneProgramLockEachOtherOut) {
  SharedFile first, second;
  ASSERT_EQ(first.Open("USERS.BBS", true), 0);
  ASSERT_EQ(second.Open("USERS.BBS", true), 0);
  RangeLock a, b;
  ASSERT_EQ(a.Acquire(first, 0, 10, LockKind::kExclusive, 0), 0);
  EXPECT_EQ(b.Acquire(second, 5, 10, LockKind::kExclusive, 0), kLockViolation);
  // Shared locks share.
  a.Release();
  // The exclusive lock had to be released first; now both openings can hold the same ten bytes.
  ASSERT_EQ(a.Acquire(first, 0, 10, LockKind::kShared, 0), 0);
  EXPECT_EQ(b.Acquire(second, 0, 10, LockKind::kShared, 0), 0);
}

// The editors' record files take the same locks: by record, waited for
// until free unless a bound is given.
TEST_F(SharedFileTest, ARecordOfARecordFileIsLockedByItsBytes) {
  RecordFile records;
  // With records of 10 bytes, record 2 is bytes 20 to 29 and record 3 is bytes 30 to 39.
  ASSERT_EQ(records.OpenExisting("USERS.BBS", 10), 0);
  OtherNodeLock other(dir.Path("USERS.BBS"), 20, 10);
  ASSERT_TRUE(other.Held());
  RangeLock lock;
  const int64_t before = host.time.now_ms;
  EXPECT_EQ(lock.Acquire(records, 2, 500), kLockViolation);
  EXPECT_EQ(host.time.now_ms - before, 500);
  // Without a bound this would wait until the record is free, so it is tried on a record that
  // nobody holds.
  ASSERT_EQ(lock.Acquire(records, 3), 0);
  SharedFile file;
  ASSERT_EQ(file.Open("USERS.BBS", true), 0);
  // The check goes through a second opening, which sees the record lock as an ordinary byte range.
  EXPECT_TRUE(RangeLocked(file, 30, 10, LockKind::kShared));
  EXPECT_FALSE(RangeLocked(file, 40, 0, LockKind::kExclusive));
  other.Release();
  // Taking record 2 with the same lock object gives up record 3, as the next check shows.
  EXPECT_EQ(lock.Acquire(records, 2), 0);
  EXPECT_FALSE(RangeLocked(file, 30, 10, LockKind::kExclusive));
  RecordFile closed;
  // A record file that was not opened is reported as an error of its own, not as a lock conflict.
  EXPECT_EQ(lock.Acquire(closed, 0, 0), kFileNotOpen);
}

}  // namespace
}  // namespace bwq::dos
