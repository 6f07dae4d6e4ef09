// Word from the system when a shown file changes: told while a watch runs,
// from watch to watch in one process (which lends its one instance to one
// watch at a time) and with two watches at once.
#include "platform/file_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch.h"

namespace bwq {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

TEST(FileWatchTest, TellsChangesFromWatchToWatchAndWithTwoAtOnce) {
#ifndef __linux__
  GTEST_SKIP() << "the system tells of changes on Linux only";
#endif
  ScratchDir dir;
  const std::string log = (dir.path() / "CALLERS.LOG").string();
  const auto append = [&](const char* line) { std::ofstream(log, std::ios::app) << line; };
  append("one\n");
  for (int watch = 0; watch < 3; ++watch) {
    SCOPED_TRACE(watch);
    FileWatch w;
    ASSERT_TRUE(w.Watch(log));
    EXPECT_FALSE(w.TakeChanges());
    append("a line\n");
    EXPECT_TRUE(w.TakeChanges());
    EXPECT_FALSE(w.TakeChanges());
    append("one left untaken when the watch ends\n");
  }
  FileWatch shown;
  ASSERT_TRUE(shown.Watch(log));
  EXPECT_FALSE(shown.TakeChanges());
  {
    FileWatch beside;
    ASSERT_TRUE(beside.Watch(log));
    EXPECT_NE(beside.Fd(), shown.Fd());
    append("seen by both\n");
    EXPECT_TRUE(beside.TakeChanges());
  }
  EXPECT_TRUE(shown.TakeChanges());
  // Moved aside and begun afresh: told, and then the new file's lines.
  fs::rename(log, log + ".1");
  append("a new log\n");
  EXPECT_TRUE(shown.TakeChanges());
  append("its next line\n");
  EXPECT_TRUE(shown.TakeChanges());
}

}  // namespace
}  // namespace bwq
