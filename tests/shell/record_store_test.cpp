// The records of a board data file: reads, one-field changes under the
// record's lock, and additions.
#include "shell/views/record_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos_error.h"
#include "tests/platform/other_node_lock.h"
#include "tests/shell/views_fixture.h"
#include "tests/support/headless_host.h"

namespace bwq::shell::views {
namespace {

using namespace bwq::testing;

class RecordStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteFile("USERS.BBS", UsersFile(FiveUsers()));
    dir.Cd("");
  }
  // Sets the field named to typed in record index.
  int Change(RecordStore& store, long index, const std::string& name, const std::string& typed) {
    for (const fields::Field& f : layout.fields) {
      if (f.name != name) continue;
      return store.ChangeField(
          index, f, [&](std::span<uint8_t> r) { return !fields::Parse(f, typed, r).has_value(); });
    }
    throw std::runtime_error("no field " + name);
  }
  DosTestDir dir;
  HeadlessHost host;
  layout::Layout layout = UsersLayout();
};

TEST_F(RecordStoreTest, CountsAndReadsRecordsAfterTheHeader) {
  RecordStore store(layout);
  ASSERT_EQ(store.Open(false), 0);
  EXPECT_EQ(store.Count(), 5);
  Record r;
  ASSERT_EQ(store.Read(4, r), 0);
  EXPECT_EQ(fields::Show(*layout.KeyField(), r), "Eve Ember");
  EXPECT_EQ(store.Read(5, r), dos::kReadPastEnd);
  std::vector<uint8_t> run;
  long done = 0;
  ASSERT_EQ(store.ReadRun(3, 10, run, done), 0);
  EXPECT_EQ(done, 2);
  // A partial record at the end is no record.
  dir.WriteFile("USERS.BBS", UsersFile(FiveUsers()) + "partial");
  EXPECT_EQ(store.Count(), 5);
}

TEST_F(RecordStoreTest, AChangeWritesOnlyItsFieldsBytes) {
  RecordStore store(layout);
  ASSERT_EQ(store.Open(true), 0);
  const std::string before = dir.ReadFile("USERS.BBS");
  struct Case {
    std::string field, typed;
    std::size_t offset, size;
  };
  const Case cases[] = {
      {"Name", "Al", 0, 31},       {"Uploads", "513", 31, 2},
      {"Sysop", "Y", 35, 1},       {"Last Call", "03-15-91", 36, 2},
      {"Balance", "-1250", 38, 6},
  };
  std::string expected = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_EQ(Change(store, 2, c.field, c.typed), 0);
    const std::string after = dir.ReadFile("USERS.BBS");
    const std::size_t at = 16 + 2 * 48 + c.offset;
    // Outside the field's bytes the file is as it was.
    EXPECT_EQ(after.substr(0, at), expected.substr(0, at));
    EXPECT_EQ(after.substr(at + c.size), expected.substr(at + c.size));
    expected = after;
  }
  Record r;
  ASSERT_EQ(store.Read(2, r), 0);
  EXPECT_EQ(fields::Show(layout.fields[0], r), "Al");
  EXPECT_EQ(r[31], 1);
  EXPECT_EQ(r[32], 2);
  EXPECT_EQ(r[35], 0xF2);  // the other bits of the flag byte kept
  // The short string's tail keeps the old text's bytes.
  EXPECT_EQ(r[4], 'C');
}

TEST_F(RecordStoreTest, TwoNodesChangingDifferentFieldsKeepBothChanges) {
  RecordStore a(layout), b(layout);
  ASSERT_EQ(a.Open(true), 0);
  ASSERT_EQ(b.Open(true), 0);
  Record shown_by_a;
  ASSERT_EQ(a.Read(0, shown_by_a), 0);
  ASSERT_EQ(Change(b, 0, "Uploads", "77"), 0);
  ASSERT_EQ(Change(a, 0, "Downloads", "88"), 0);  // a's screen still shows 10 uploads
  ASSERT_EQ(Change(b, 1, "Name", "Bo"), 0);
  Record r;
  ASSERT_EQ(a.Read(0, r), 0);
  EXPECT_EQ(fields::Show(layout.fields[1], r), "77");
  EXPECT_EQ(fields::Show(layout.fields[2], r), "88");
}

TEST_F(RecordStoreTest, ARecordLockedByAnotherNodeIsNotWritten) {
  RecordStore store(layout);
  ASSERT_EQ(store.Open(true), 0);
  const std::string before = dir.ReadFile("USERS.BBS");
  OtherNodeLock other(dir.Path("USERS.BBS"), store.OffsetOf(3), 48);
  ASSERT_TRUE(other.Held());
  bool edited = false;
  EXPECT_EQ(
      store.ChangeField(3, layout.fields[1], [&](std::span<uint8_t>) { return edited = true; }),
      dos::kLockViolation);
  EXPECT_FALSE(edited);  // not even read
  EXPECT_EQ(dir.ReadFile("USERS.BBS"), before);
  // Its neighbours are free.
  EXPECT_EQ(Change(store, 2, "Uploads", "1"), 0);
  EXPECT_EQ(Change(store, 4, "Uploads", "1"), 0);
}

TEST_F(RecordStoreTest, AppendAddsAtTheEndUnlessTheEndIsLocked) {
  RecordStore store(layout);
  ASSERT_EQ(store.Open(true), 0);
  const std::string record = UserRecord({"Fay Fisher", 3, 4});
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(record.data()), 48);
  long index = -1;
  ASSERT_EQ(store.Append(bytes, index), 0);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(dir.ReadFile("USERS.BBS"), UsersFile(FiveUsers()) + record);
  {
    // Another node adding a record meanwhile holds the end of the file.
    OtherNodeLock other(dir.Path("USERS.BBS"), store.OffsetOf(6), 0);
    ASSERT_TRUE(other.Held());
    EXPECT_EQ(store.Append(bytes, index, 0), dos::kLockViolation);
  }
  EXPECT_EQ(store.Count(), 6);
}

// Another node packed the file: the open one is the old file now, and a
// change would go where nobody reads it, or to the wrong record.
TEST_F(RecordStoreTest, AFileReplacedMeanwhileIsNotWritten) {
  RecordStore store(layout);
  ASSERT_EQ(store.Open(true), 0);
  dir.WriteFile("USERS.NEW", UsersFile({FiveUsers()[0]}));
  std::filesystem::rename(dir.Path("USERS.NEW"), dir.Path("USERS.BBS"));
  EXPECT_EQ(Change(store, 0, "Uploads", "1"), kFileReplaced);
  long index = 0;
  const std::string record = UserRecord({"New"});
  EXPECT_EQ(store.Append(std::span(reinterpret_cast<const uint8_t*>(record.data()), 48), index),
            kFileReplaced);
  EXPECT_EQ(dir.ReadFile("USERS.BBS"), UsersFile({FiveUsers()[0]}));
  ASSERT_EQ(store.Open(true), 0);
  EXPECT_EQ(Change(store, 0, "Uploads", "1"), 0);
}

TEST_F(RecordStoreTest, AFileOpenForReadingOnlyRefusesChanges) {
  RecordStore store(layout);
  ASSERT_EQ(store.Open(false), 0);
  EXPECT_EQ(Change(store, 0, "Uploads", "1"), dos::kAccessDenied);
  EXPECT_EQ(dir.ReadFile("USERS.BBS"), UsersFile(FiveUsers()));
}

}  // namespace
}  // namespace bwq::shell::views
