// Layouts of the board's data files, as the sysop writes them.
#include "shell/views/formats/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bwq::layout {
namespace {

// One "key = value" line, given to the parser without a settings file.
struct Setting {
  std::string key, value;
};

// Feeds settings as lines 2, 3, ... of a section that starts on line 1.
LayoutParser Parse(const std::vector<Setting>& settings) {
  LayoutParser parser("users", 1);
  int line = 2;
  // Settings are numbered from 2, so the setting at index i is told as line i + 2. The expected
  // messages below depend on this count.
  for (const Setting& s : settings) parser.Add(s.key, s.value, line++);
  return parser;
}

// Gives an empty vector when the layout is accepted. Finish has to come before Errors, because a
// missing file or record can be known only once the section has ended.
std::vector<std::string> Messages(LayoutParser& parser) {
  std::vector<std::string> out;
  if (parser.Finish()) return out;
  for (const LayoutError& e : parser.Errors()) out.push_back(FormatError("BWQuen.ini", e));
  return out;
}

// The key and the named roles stand before the fields they refer to, and partly in another case,
// so names must be matched only after all lines are in.
TEST(LayoutTest, ACompleteUsersSection) {
  LayoutParser parser = Parse({{"file", "USERS.BBS"},
                               {"record", "64"},
                               {"header", "128"},
                               {"key", "name"},
                               {"Deleted", "Gone"},
                               {"uploads", "Up"},
                               {"downloads", "Down"},
                               {"field", "Name, string, 0, 31"},
                               {"field", "Up, uint16, 31"},
                               {"field", "Down, real, 33, 6"},
                               {"field", "Gone, flag:7, 39"},
                               {"field", "Other, flag:0, 39"},
                               {"FIELD", "Last Call, date, 40"}});
  auto layout = parser.Finish();
  ASSERT_TRUE(layout) << FormatError("BWQuen.ini", parser.Errors().front());
  EXPECT_EQ(layout->file, "USERS.BBS");
  EXPECT_EQ(layout->record_size, 64u);
  EXPECT_EQ(layout->header, 128u);
  ASSERT_EQ(layout->fields.size(), 6u);
  EXPECT_EQ(layout->KeyField()->name, "Name");
  // Gone and Other share byte 39 as bits 7 and 0. Flags overlap only when they use the same bit.
  EXPECT_EQ(layout->Get(layout->deleted)->bit, 7);
  EXPECT_EQ(layout->Get(layout->uploads)->size, 2u);
  EXPECT_EQ(layout->Get(layout->downloads)->type, fields::FieldType::kReal6);
  EXPECT_EQ(layout->fields[5].name, "Last Call");
  // No size was written for this field; a date brings its own two bytes.
  EXPECT_EQ(layout->fields[5].size, 2u);
}

TEST(LayoutTest, WithoutAKeyTheFirstFieldIsTheKey) {
  LayoutParser parser = Parse({{"file", "A"}, {"record", "4"}, {"field", "Area, text, 0, 4"}});
  auto layout = parser.Finish();
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->KeyField()->name, "Area");
}

TEST(LayoutTest, MistakesAreToldWithTheirLines) {
  struct Case {
    std::vector<Setting> settings;
    std::string message;
  };
  const std::vector<Setting> base = {{"file", "USERS.BBS"}, {"record", "40"}};
  // Adds the settings of a case behind the base. Cases about the base itself, such as a missing
  // file, write their lists out in full.
  auto with = [&](std::vector<Setting> more) {
    std::vector<Setting> all = base;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Byte ranges include their last byte: offset 30 with 11 bytes is 30-40, and Name with 31 bytes
  // from 0 is 0-30, so both claim byte 30. A record given as "0" still counts as given, so no
  // second message calls it missing. The first header is the largest unsigned 64-bit number, the
  // second is one above the limit.
  const Case cases[] = {
      {with({{"field", "Name, string, 0, 31"}, {"field", "Bio, text, 30, 11"}}),
       "BWQuen.ini:5: field Bio (bytes 30-40) overlaps field Name (bytes 0-30, line 4)"},
      {with({{"field", "A, flag:1, 3"}, {"field", "B, flag:1, 3"}}),
       "BWQuen.ini:5: field B (bytes 3-3) overlaps field A (bytes 3-3, line 4)"},
      {with({{"field", "A, uint16, 0"}, {"field", "B, byte, 1"}}),
       "BWQuen.ini:5: field B (bytes 1-1) overlaps field A (bytes 0-1, line 4)"},
      {with({{"field", "Calls, uint32, 38"}}),
       "BWQuen.ini:4: field Calls (bytes 38-41) ends past the record's 40 bytes"},
      {with({{"field", "Calls, word, 0"}}),
       "BWQuen.ini:4: unknown type \"word\" (string, text, byte, bool, int16, uint16, int32, "
       "uint32, real, single, double, date, time, flag:N)"},
      {with({{"field", "Calls, uint16, 0, 4"}}), "BWQuen.ini:4: a uint16 takes 2 bytes, not 4"},
      {with({{"field", "Name, string, 0"}}),
       "BWQuen.ini:4: the string Name needs its size in bytes"},
      {with({{"field", "Name, string, 0, 1"}}),
       "BWQuen.ini:4: a string takes 2 to 256 bytes (its length byte and up to 255 characters)"},
      {with({{"field", "Name, flag:8, 0"}}),
       "BWQuen.ini:4: a flag is flag:N with N the bit from 0 to 7"},
      {with({{"field", "Name, byte"}}), "BWQuen.ini:4: a field is: name, type, offset, size"},
      {with({{"field", "Name, byte, -1"}}),
       "BWQuen.ini:4: offset of Name must be a whole number, not \"-1\""},
      {with({{"field", "A, byte, 0"}, {"field", "a, byte, 1"}}),
       "BWQuen.ini:5: field a is already given on line 4"},
      {with({{"key", "Nobody"}, {"field", "A, byte, 0"}}),
       "BWQuen.ini:4: key names no field: \"Nobody\""},
      {with({{"list", "A, Nobody"}, {"field", "A, byte, 0"}}),
       "BWQuen.ini:4: list names no field: \"Nobody\""},
      {with({{"list", "A,, B"}}),
       "BWQuen.ini:4: list names the record list's columns: Name, City, ..."},
      {with({{"uploads", "Name"}, {"field", "Name, string, 0, 31"}}),
       "BWQuen.ini:4: uploads must name a number field"},
      {with({{"colour", "blue"}}), "BWQuen.ini:4: unknown setting \"colour\""},
      {{{"file", "USERS.BBS"}, {"record", "0"}},
       "BWQuen.ini:3: record must be a whole number from 1 to 65536, not \"0\""},
      // Numbers past what a file can hold, and settings given twice.
      {with({{"header", "18446744073709551615"}}),
       "BWQuen.ini:4: header must be a whole number from 0 to 1073741824, not "
       "\"18446744073709551615\""},
      {with({{"header", "1073741825"}}),
       "BWQuen.ini:4: header must be a whole number from 0 to 1073741824, not \"1073741825\""},
      {with({{"record", "64"}}), "BWQuen.ini:4: record is already given on line 3"},
      {with({{"header", "0"}, {"Header", "8"}}), "BWQuen.ini:5: Header is already given on line 4"},
      {with({{"FILE", "OTHER.BBS"}}), "BWQuen.ini:4: FILE is already given on line 2"},
      {with({{"field", "A, byte, 0"}, {"key", "A"}, {"key", "A"}}),
       "BWQuen.ini:6: key is already given on line 5"},
      {{{"file", "USERS.BBS"}}, "BWQuen.ini:1: gives no record = (bytes per record)"},
      {{{"record", "10"}}, "BWQuen.ini:1: gives no file ="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    LayoutParser parser = Parse(c.settings);
    // The vector must hold exactly this message, so a mistake that sets off further complaints
    // fails the case too.
    EXPECT_EQ(Messages(parser), std::vector<std::string>{c.message});
  }
}

TEST(LayoutTest, EveryMistakeIsToldInLineOrder) {
  LayoutParser parser =
      Parse({{"file", "X"}, {"field", "A, uint32, 8"}, {"bogus", "1"}, {"record", "10"}});
  EXPECT_EQ(Messages(parser),
            (std::vector<std::string>{
                "BWQuen.ini:3: field A (bytes 8-11) ends past the record's 10 bytes",
                "BWQuen.ini:4: unknown setting \"bogus\""}));
}

// The offset of record n is header + n * record_size, and it has to fit a signed 64-bit number.
// Otherwise there is no offset at all.
TEST(LayoutTest, RecordOffsetsAreCheckedAgainstWhatAFileHolds) {
  Layout l;
  l.record_size = kMaxRecordSize;
  l.header = kMaxHeader;
  EXPECT_EQ(RecordOffset(l, 0), kMaxHeader);
  EXPECT_EQ(RecordOffset(l, 3), kMaxHeader + 3 * kMaxRecordSize);
  // The header is taken off before the division, so this is the highest index whose record still
  // starts within INT64_MAX.
  const uint64_t last = (static_cast<uint64_t>(INT64_MAX) - kMaxHeader) / kMaxRecordSize;
  EXPECT_EQ(RecordOffset(l, last), kMaxHeader + last * kMaxRecordSize);
  EXPECT_EQ(RecordOffset(l, last + 1), std::nullopt);
  // The product with the record size no longer fits even an unsigned 64-bit number, so a
  // comparison made only after multiplying could see a small, wrapped value.
  EXPECT_EQ(RecordOffset(l, UINT64_MAX / 2), std::nullopt);
  l.record_size = 1;
  l.header = 1;
  // With records of one byte the header alone tips the sum: INT64_MAX + 1.
  EXPECT_EQ(RecordOffset(l, static_cast<uint64_t>(INT64_MAX)), std::nullopt);
  // Here unsigned addition would wrap to 0, which would look like the start of the file.
  EXPECT_EQ(RecordOffset(l, UINT64_MAX), std::nullopt);
}

}  // namespace
}  // namespace bwq::layout
