// The field types of the sysop's layouts, against byte fixtures.
#include "shell/views/formats/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bwq::fields {
namespace {

using Bytes = std::vector<uint8_t>;

// The offset is always 2, because Around puts two filler bytes before the field. A field made here
// therefore fits only records built by Around. The bit counts only for flags, so the other types
// leave it at 0.
Field Make(FieldType type, std::size_t size, int bit = 0) {
  return Field{"F", type, 2, size, bit};
}

// A record of filler around the field's bytes at offset 2.
Bytes Around(const Bytes& field) {
  // Two bytes of 0xA5 stand on each side of the field. Since the tests compare whole records, a
  // write that runs over either end of the field shows up as a changed filler byte.
  Bytes record(field.size() + 4, 0xA5);
  std::copy(field.begin(), field.end(), record.begin() + 2);
  return record;
}

// One value seen from both sides. A row belongs here only if its shown text leads back to exactly
// these bytes; a value with several stored forms needs a test of its own.
struct Fixture {
  FieldType type;
  std::size_t size;
  Bytes bytes;
  std::string shown;  // as read, and as typed gives the bytes again
};

// The integers sit at the ends of their ranges, where a wrong sign or byte order shows. To work
// out a real, take the row for 10: exponent byte 0x84 is 132, less 129 gives 2^3 = 8, and the last
// byte 0x20 is a quarter of 0x80, so the value is 8 * 1.25 = 10.
const std::vector<Fixture> kFixtures = {
    {FieldType::kShortString, 6, {3, 'A', 'b', 'c', 0, 0}, "Abc"},
    {FieldType::kFixedText, 5, {'A', 'b', ' ', ' ', ' '}, "Ab"},
    {FieldType::kByte, 1, {0}, "0"},
    {FieldType::kByte, 1, {255}, "255"},
    {FieldType::kBoolean, 1, {1}, "Yes"},
    {FieldType::kBoolean, 1, {0}, "No"},
    {FieldType::kInt16, 2, {0x00, 0x80}, "-32768"},
    {FieldType::kInt16, 2, {0xFF, 0x7F}, "32767"},
    {FieldType::kInt16, 2, {0xFF, 0xFF}, "-1"},
    {FieldType::kUInt16, 2, {0xFF, 0xFF}, "65535"},
    {FieldType::kUInt16, 2, {0x34, 0x12}, "4660"},
    {FieldType::kInt32, 4, {0x00, 0x00, 0x00, 0x80}, "-2147483648"},
    {FieldType::kInt32, 4, {0xFF, 0xFF, 0xFF, 0x7F}, "2147483647"},
    {FieldType::kUInt32, 4, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
    {FieldType::kUInt32, 4, {0x78, 0x56, 0x34, 0x12}, "305419896"},
    // Pascal reals: exponent byte with bias 129, sign in the last byte's top bit.
    {FieldType::kReal6, 6, {0x00, 0, 0, 0, 0, 0}, "0"},
    {FieldType::kReal6, 6, {0x81, 0, 0, 0, 0, 0x00}, "1"},
    {FieldType::kReal6, 6, {0x81, 0, 0, 0, 0, 0x80}, "-1"},
    {FieldType::kReal6, 6, {0x80, 0, 0, 0, 0, 0x00}, "0.5"},
    {FieldType::kReal6, 6, {0x84, 0, 0, 0, 0, 0x20}, "10"},
    {FieldType::kReal6, 6, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, "0.1"},
    {FieldType::kReal6, 6, {0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49}, "3.14159265359"},
    {FieldType::kReal6, 6, {0x8B, 0, 0, 0, 0x40, 0x9C}, "-1250"},
    {FieldType::kSingle, 4, {0x00, 0x00, 0x80, 0x3F}, "1"},
    {FieldType::kSingle, 4, {0x00, 0x00, 0x20, 0xC1}, "-10"},
    {FieldType::kDouble, 8, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1.5"},
    {FieldType::kDouble, 8, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, "0.1"},
    // 1991-03-15: (11 << 9) | (3 << 5) | 15 = 0x166F.
    {FieldType::kDosDate, 2, {0x6F, 0x16}, "03-15-91"},
    {FieldType::kDosDate, 2, {0x21, 0x00}, "01-01-80"},
    {FieldType::kDosDate, 2, {0x9F, 0x4F}, "12-31-19"},  // 2019
    {FieldType::kDosDate, 2, {0x00, 0x00}, "00-00-00"},
    // 23:59:58: (23 << 11) | (59 << 5) | 29 = 0xBF7D.
    {FieldType::kDosTime, 2, {0x7D, 0xBF}, "23:59:58"},
    {FieldType::kDosTime, 2, {0x00, 0x00}, "00:00:00"},
};

// Each row is read from its own record, then typed into a second record with other contents. The
// two records must end up equal, which checks the reading, the writing and the field's borders
// with one table.
TEST(FieldsTest, EachTypeReadsItsBytesAndWritesThemBackFromTheShownText) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(std::string(TypeName(f.type)) + " " + f.shown);
    const Field field = Make(f.type, f.size);
    const Bytes record = Around(f.bytes);
    EXPECT_EQ(Show(field, record), f.shown);

    // Typing the shown text into a field of other bytes gives the fixture's
    // bytes, and the bytes around the field stay as they were.
    const uint8_t fill = f.type == FieldType::kFixedText     ? 'x'
                         : f.type == FieldType::kShortString ? 0
                                                             : 0x11;
    // The filling differs because texts let old bytes show through. A fixed text takes its padding
    // from what it held, and 'x' without a NUL leads to the blanks of the fixture. A short string
    // keeps the bytes behind its new text, so they must be 0 beforehand. Every other type has to
    // overwrite all its bytes, which 0x11 makes visible.
    Bytes other = Around(Bytes(f.size, fill));
    // Parse returns no value when it has stored the answer, and the message for the sysop when it
    // has refused it.
    EXPECT_EQ(Parse(field, f.shown, other), std::nullopt);
    EXPECT_EQ(other, record);
  }
}

TEST(FieldsTest, AFlagIsOneBitOfItsByte) {
  const Field bit5 = Make(FieldType::kFlag, 1, 5);
  // 0xDF is 1101 1111 in binary, so the flag starts clear while its seven neighbours are set.
  Bytes record = Around({0xDF});  // every bit but bit 5
  EXPECT_EQ(Show(bit5, record), "No");
  EXPECT_FALSE(IsSet(bit5, record));
  EXPECT_EQ(Parse(bit5, "y", record), std::nullopt);
  // Only 0x20 is added: 0xDF becomes 0xFF. A write of the whole byte as 0 or 1 would lose the
  // neighbouring flags.
  EXPECT_EQ(record, Around({0xFF}));
  EXPECT_TRUE(IsSet(bit5, record));
  EXPECT_EQ(Parse(bit5, "N", record), std::nullopt);
  EXPECT_EQ(record, Around({0xDF}));
}

// This value cannot stand among the fixtures, because typing "Yes" stores 1 and would not give the
// 2 back.
TEST(FieldsTest, ABooleanByteOfTwoReadsAsYes) {
  EXPECT_EQ(Show(Make(FieldType::kBoolean, 1), Around({2})), "Yes");
}

TEST(FieldsTest, TextsAreCutToTheirCapacityAndKeepTheirPadding) {
  struct Case {
    FieldType type;
    Bytes before;
    std::string typed;
    Bytes after;
  };
  // The first byte of a short string is its length, so six bytes hold five characters and
  // "Brinwold" is stored as 5 and "Brinw". For a fixed text the old contents choose the padding:
  // "ABC" with two NULs keeps NULs, while a full "ABCDE" has none and gets blanks.
  const Case cases[] = {
      // A short string keeps the bytes after its new text.
      {FieldType::kShortString, {5, 'H', 'e', 'l', 'l', 'o'}, "Hi", {2, 'H', 'i', 'l', 'l', 'o'}},
      {FieldType::kShortString, {0, 0, 0, 0, 0, 0}, "Brinwold", {5, 'B', 'r', 'i', 'n', 'w'}},
      // A fixed text padded with NULs stays so; one padded with blanks too.
      {FieldType::kFixedText, {'A', 'B', 'C', 0, 0}, "xy", {'x', 'y', 0, 0, 0}},
      {FieldType::kFixedText, {'A', 'B', 'C', 'D', 'E'}, "xy", {'x', 'y', ' ', ' ', ' '}},
      {FieldType::kFixedText, {'A', 0, 0, 0, 0}, "abcdefg", {'a', 'b', 'c', 'd', 'e'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Bytes record = Around(c.before);
    EXPECT_EQ(Parse(Make(c.type, c.before.size()), c.typed, record), std::nullopt);
    EXPECT_EQ(record, Around(c.after));
  }
  // A length byte above the capacity reads no further than the field.
  EXPECT_EQ(Show(Make(FieldType::kShortString, 3), Around({200, 'a', 'b'})), "ab");
  // A fixed text ends at its first NUL.
  EXPECT_EQ(Show(Make(FieldType::kFixedText, 5), Around({'a', 0, 'z', 'z', 'z'})), "a");
}

TEST(FieldsTest, AWrongAnswerSaysWhatIsWantedAndChangesNothing) {
  struct Case {
    FieldType type;
    std::size_t size;
    std::string typed;
    std::string says;
  };
  // Most numbers lie one step outside their range, so a limit that is off by one is caught. The
  // twenty nines exceed even 64 bits and must not wrap into a valid value. 1e39 is too large for
  // both a Pascal real and a single.
  const Case cases[] = {
      {FieldType::kByte, 1, "256", "Give a whole number from 0 to 255."},
      {FieldType::kByte, 1, "-1", "Give a whole number from 0 to 255."},
      {FieldType::kByte, 1, "", "Give a whole number from 0 to 255."},
      {FieldType::kInt16, 2, "32768", "Give a whole number from -32768 to 32767."},
      {FieldType::kInt16, 2, "-32769", "Give a whole number from -32768 to 32767."},
      {FieldType::kUInt16, 2, "65536", "Give a whole number from 0 to 65535."},
      {FieldType::kUInt16, 2, "12x", "Give a whole number from 0 to 65535."},
      {FieldType::kInt32, 4, "2147483648", "Give a whole number from -2147483648 to 2147483647."},
      {FieldType::kUInt32, 4, "4294967296", "Give a whole number from 0 to 4294967295."},
      {FieldType::kUInt32, 4, "99999999999999999999", "Give a whole number from 0 to 4294967295."},
      {FieldType::kReal6, 6, "1e39", "Give a number such as 12.5."},
      {FieldType::kReal6, 6, "abc", "Give a number such as 12.5."},
      {FieldType::kSingle, 4, "1e39", "Give a number such as 12.5."},
      {FieldType::kBoolean, 1, "maybe", "Answer Y or N."},
      {FieldType::kBoolean, 1, "", "Answer Y or N."},
      {FieldType::kDosDate, 2, "02-30-91", "Give a date as MM-DD-YY."},
      {FieldType::kDosDate, 2, "13-01-91", "Give a date as MM-DD-YY."},
      {FieldType::kDosDate, 2, "1991-03-15", "Give a date as MM-DD-YY."},
      {FieldType::kDosDate, 2, "03/15/91", "Give a date as MM-DD-YY."},
      {FieldType::kDosTime, 2, "24:00", "Give a time as HH:MM or HH:MM:SS."},
      {FieldType::kDosTime, 2, "12:60", "Give a time as HH:MM or HH:MM:SS."},
      {FieldType::kDosTime, 2, "12", "Give a time as HH:MM or HH:MM:SS."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The filling 0x5A differs from the filler around it, and a refused answer must leave both
    // alone, even if part of it could be read.
    Bytes record = Around(Bytes(c.size, 0x5A));
    const Bytes before = record;
    // The comparison also fails when Parse returns no value, so an answer that is wrongly accepted
    // is caught here.
    EXPECT_EQ(Parse(Make(c.type, c.size), c.typed, record), c.says);
    EXPECT_EQ(record, before);
  }
}

TEST(FieldsTest, AnswersInOtherShapesAreTaken) {
  struct Case {
    FieldType type;
    std::size_t size;
    std::string typed;
    std::string shown;
  };
  // A DOS time counts seconds in pairs: 13 is stored as 6 and reads back as 12.
  const Case cases[] = {
      {FieldType::kUInt16, 2, " +42 ", "42"},
      {FieldType::kDosDate, 2, "3-5-91", "03-05-91"},
      {FieldType::kDosDate, 2, "02-29-00", "02-29-00"},  // 2000 was a leap year
      {FieldType::kDosTime, 2, "7:05", "07:05:00"},
      {FieldType::kDosTime, 2, "7:05:13", "07:05:12"},  // two-second steps
      {FieldType::kBoolean, 1, "yes", "Yes"},
      {FieldType::kReal6, 6, "2.5e3", "2500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Bytes record = Around(Bytes(c.size, 0));
    EXPECT_EQ(Parse(Make(c.type, c.size), c.typed, record), std::nullopt);
    // Reading the field back shows the usual form of the value, whatever shape was typed.
    EXPECT_EQ(Show(Make(c.type, c.size), record), c.shown);
  }
}

TEST(FieldsTest, PascalRealsRoundTripAndKeepTheirRange) {
  for (double v : {1e-30, 123456.789, -0.001, 1e37, 65535.0, 2.0 / 3.0}) {
    SCOPED_TRACE(v);
    uint8_t b[6];
    ASSERT_TRUE(ToReal6(v, b));
    // Most of these values have no exact form in a Pascal real. It carries 40 significant bits, so
    // rounding moves a value by at most about 1e-12 of its size, and the tolerance is relative to
    // suit both 1e-30 and 1e37.
    EXPECT_NEAR(FromReal6(b), v, std::fabs(v) * 1e-11);
  }
  uint8_t b[6];
  // The highest exponent byte, 255, stands for 2^126, so the largest real is just under 2^127,
  // about 1.7e38.
  EXPECT_FALSE(ToReal6(1e39, b));
  EXPECT_FALSE(ToReal6(NAN, b));
  // Below the smallest Pascal real (2^-128) the value becomes zero.
  ASSERT_TRUE(ToReal6(1e-40, b));
  // An exponent byte of 0 alone marks zero.
  EXPECT_EQ(b[0], 0);
  // Rounding up to the next power of two carries into the exponent.
  ASSERT_TRUE(ToReal6(std::nextafter(2.0, 1.0), b));
  // The number just below 2 needs 53 bits, and rounded to 40 it becomes 2.0. The exponent byte
  // must then rise from 0x81 to 0x82, as 130 - 129 = 1 gives 2^1.
  EXPECT_EQ(b[0], 0x82);
  EXPECT_EQ(FromReal6(b), 2.0);
}

TEST(FieldsTest, NumbersAndMarksForTheRatioPassAndPacking) {
  // The bytes form 0xFFFE, which is 65534 unsigned and 65534 - 65536 = -2 as an int16.
  EXPECT_EQ(Number(Make(FieldType::kInt16, 2), Around({0xFE, 0xFF})), -2.0);
  EXPECT_EQ(Number(Make(FieldType::kReal6, 6), Around({0x84, 0, 0, 0, 0, 0x20})), 10.0);
  // A text has no number, which must stay distinct from a number that is zero.
  EXPECT_EQ(Number(Make(FieldType::kShortString, 3), Around({1, 'a', 0})), std::nullopt);
  EXPECT_TRUE(IsSet(Make(FieldType::kByte, 1), Around({2})));
  EXPECT_FALSE(IsSet(Make(FieldType::kFixedText, 2), Around({0, 0})));
}

TEST(FieldsTest, TypeNamesReadInAnyCase) {
  EXPECT_EQ(TypeFromName("UInt16"), FieldType::kUInt16);
  EXPECT_EQ(TypeFromName("real"), FieldType::kReal6);
  // Type names are matched without regard to case, but a name outside the known set gives no type
  // instead of a default.
  EXPECT_EQ(TypeFromName("word"), std::nullopt);
  EXPECT_EQ(TypeFromName(""), std::nullopt);
}

}  // namespace
}  // namespace bwq::fields
