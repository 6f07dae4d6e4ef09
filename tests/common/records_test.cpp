/*
 * Pins the byte layout of the menu item and configuration records, whose texts are a length byte
 * followed by a fixed number of character bytes. Reading is tested by placing bytes by hand and
 * calling the getters; writing is tested by calling the setters and comparing bytes, often the
 * entire record. The offsets are written as plain numbers, so a field that moves in the record
 * type fails here and does not quietly change the file format.
 */
#include "common/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace bwq {
namespace {

// Writes a short string by hand: length byte, then the bytes.
template <std::size_t N>
void Put(std::array<uint8_t, N>& bytes, std::size_t offset, uint8_t length,
         const std::string& text) {
  // The length is given separately and may be less than the text, which leaves characters behind
  // the end as an earlier, longer value would.
  bytes[offset] = length;
  std::memcpy(bytes.data() + offset + 1, text.data(), text.size());
}

TEST(MenuItemRecordTest, ReadsEveryFieldAtItsOffset) {
  MenuItemRecord item;
  // The filler is not zero, so a getter that reads from a wrong offset gives a wrong text and not
  // a believable empty one.
  item.bytes.fill(0xEE);
  Put(item.bytes, 0, 2, "Hiold text");  // length 2: the rest is an older, longer text
  Put(item.bytes, 31, 10, "c:\\pctools");
  Put(item.bytes, 62, 11, "pcshell.exe");
  Put(item.bytes, 93, 2, "  ");
  item.bytes[124] = 2;  // any non-zero byte is true
  item.bytes[125] = 0;
  EXPECT_EQ(item.DisplayName(), "Hi");
  EXPECT_EQ(item.FilePath(), "c:\\pctools");
  EXPECT_EQ(item.FileName(), "pcshell.exe");
  // Two blanks are a real value and are not trimmed.
  EXPECT_EQ(item.Parameters(), "  ");
  EXPECT_TRUE(item.PauseAfter());
  EXPECT_FALSE(item.BatchStart());
}

TEST(MenuItemRecordTest, SettingAFieldChangesOnlyItsLengthAndText) {
  MenuItemRecord item;
  // Multiplying by 7 gives each of the 147 positions its own byte value, so even bytes copied from
  // elsewhere in the record would be noticed.
  for (std::size_t i = 0; i < item.bytes.size(); ++i) item.bytes[i] = static_cast<uint8_t>(i * 7);
  const auto before = item.bytes;

  item.SetDisplayName("Ab");
  item.SetPauseAfter(true);
  item.SetBatchStart(false);
  // Only five bytes may differ: the new length, two letters and the two flags. Bytes 3 to 30 of
  // the name keep their old values.
  auto expected = before;
  expected[0] = 2;
  expected[1] = 'A';
  expected[2] = 'b';
  expected[124] = 1;
  expected[125] = 0;
  EXPECT_EQ(item.bytes, expected);
}

TEST(RecordFieldTest, LongTextsKeepTheirFirstCharacters) {
  // Forty characters exceed both capacities. The path at 31 keeps 30 and ends at byte 61, just
  // before the next length byte at 62; the one at 26 keeps 25 and ends at 51, before 52.
  const std::string forty = "0123456789abcdefghijABCDEFGHIJ-_-_-_-_-_";
  MenuItemRecord item;
  item.bytes[62] = 0x55;  // the length byte of the next field
  item.SetFilePath(forty);
  EXPECT_EQ(item.bytes[31], 30);
  EXPECT_EQ(item.FilePath(), forty.substr(0, 30));
  EXPECT_EQ(item.bytes[62], 0x55);

  ConfigRecord config;
  config.bytes[52] = 0x55;
  config.SetWorkPath(forty);
  EXPECT_EQ(config.bytes[26], 25);
  EXPECT_EQ(config.WorkPath(), forty.substr(0, 25));
  EXPECT_EQ(config.bytes[52], 0x55);
}

TEST(RecordFieldTest, ALengthAboveTheCapacityReadsAsTheCapacity) {
  MenuItemRecord item;
  item.bytes.fill('x');
  item.bytes[0] = 200;
  // The name's characters are bytes 1 to 30, so reading even one byte too many would add this L to
  // the result.
  item.bytes[31] = 'L';  // the next field's length byte must not be read
  EXPECT_EQ(item.DisplayName(), std::string(30, 'x'));

  ConfigRecord config;
  config.bytes.fill('y');
  // One above the capacity is the smallest wrong length, where an off-by-one in the limit would
  // show.
  config.bytes[78] = 26;  // BbsPath, capacity 25
  EXPECT_EQ(config.BbsPath(), std::string(25, 'y'));
  config.bytes[197] = 255;  // nothing to read past: Reserved follows DisplayPath
  config.bytes[166] = 31;
  EXPECT_EQ(config.DisplayPath(), std::string(30, 'y'));
}

TEST(RecordFieldTest, TextsAreCodePageBytesAsGiven) {
  MenuItemRecord item;
  item.SetFileName(
      "\x81"
      "ber\xE1.exe");
  // The length counts bytes, 1 + 3 + 1 + 4 = 9. Converted to UTF-8, the two accented characters
  // would take two bytes each and make it 11.
  EXPECT_EQ(item.bytes[62], 9);
  EXPECT_EQ(item.bytes[63], 0x81);
  EXPECT_EQ(item.bytes[67], 0xE1);
  EXPECT_EQ(item.FileName(),
            "\x81"
            "ber\xE1.exe");
}

TEST(ConfigRecordTest, ReadsAndWritesEveryFieldAtItsOffset) {
  ConfigRecord config;
  // With no zero bytes in the filler, each text must end by its length byte; a getter that looked
  // for a NUL would run on into EE bytes.
  config.bytes.fill(0xEE);
  Put(config.bytes, 0, 3, "msg");
  Put(config.bytes, 26, 4, "work");
  Put(config.bytes, 52, 3, "ext");
  Put(config.bytes, 78, 3, "bbs");
  Put(config.bytes, 104, 5, "Sysop");
  Put(config.bytes, 135, 4, "menu");
  Put(config.bytes, 166, 7, "display");
  EXPECT_EQ(config.MessagePath(), "msg");
  EXPECT_EQ(config.WorkPath(), "work");
  EXPECT_EQ(config.ExternalPath(), "ext");
  EXPECT_EQ(config.BbsPath(), "bbs");
  EXPECT_EQ(config.SysopName(), "Sysop");
  EXPECT_EQ(config.MenuPath(), "menu");
  EXPECT_EQ(config.DisplayPath(), "display");

  // A shorter text reads back short although the older one's end stays.
  const auto before = config.bytes;
  config.SetWorkPath("wk");
  auto expected = before;
  expected[26] = 2;
  expected[27] = 'w';
  expected[28] = 'k';
  EXPECT_EQ(config.bytes, expected);
  EXPECT_EQ(config.WorkPath(), "wk");
}

// The expected record, built byte by byte.
template <std::size_t N>
void Text(std::array<uint8_t, N>& bytes, std::size_t offset, const std::string& text) {
  // Takes the length from the text itself, so nothing is left behind it and the rest of the
  // expected record stays zero.
  bytes[offset] = static_cast<uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    bytes[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

TEST(DefaultRecordsTest, MenuItemHoldsTheDefaultsAndZeroElsewhere) {
  // The array's size is part of its type, so the comparison below compiles only while the record
  // has exactly 147 bytes.
  std::array<uint8_t, 147> expected{};
  // The leading blank is part of the default text and counts towards its length.
  Text(expected, 0, " PcTools 6.0");
  Text(expected, 31, "c:\\pctools");
  Text(expected, 62, "pcshell.exe");
  Text(expected, 93, "  ");
  EXPECT_EQ(DefaultMenuItem().bytes, expected);
}

TEST(DefaultRecordsTest, ConfigHoldsTheDefaultsAndZeroElsewhere) {
  // Starts as all zeros, so the bytes behind each text and those from 197 to the end must be zero
  // in a new configuration too.
  std::array<uint8_t, 228> expected{};
  Text(expected, 0, "c:\\bw\\message");
  Text(expected, 26, "c:\\bw\\work");
  Text(expected, 52, "c:\\bw\\external");
  Text(expected, 78, "c:\\bw");
  Text(expected, 104, "Joe Smith");
  Text(expected, 135, "c:\\bw");
  Text(expected, 166, "c:\\bw\\display");
  EXPECT_EQ(DefaultConfig().bytes, expected);
}

TEST(DefaultRecordsTest, MakeInactiveSetsTheTextsAndFlagsOnly) {
  MenuItemRecord item = DefaultMenuItem();
  item.SetPauseAfter(true);
  // A flag byte that is neither 0 nor 1 shows that the flag is really cleared. Bytes 126 and 146
  // are the first after the flags and the last of the record, and both must survive.
  item.bytes[125] = 7;
  item.bytes[126] = 0xAB;
  item.bytes[146] = 0xCD;
  MakeInactive(item);
  EXPECT_EQ(item.DisplayName(), "Item Inactive");
  EXPECT_EQ(item.FilePath(), "");
  EXPECT_EQ(item.FileName(), "");
  EXPECT_EQ(item.Parameters(), "");
  EXPECT_EQ(item.bytes[124], 0);
  EXPECT_EQ(item.bytes[125], 0);
  EXPECT_EQ(item.bytes[126], 0xAB);
  EXPECT_EQ(item.bytes[146], 0xCD);
  // The old file name's bytes stay behind the new length byte.
  EXPECT_EQ(item.bytes[63], 'p');
}

}  // namespace
}  // namespace bwq
