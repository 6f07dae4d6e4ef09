#include "platform/dos/text_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/dos_test_dir.h"

namespace bwq::dos {
namespace {

using ::testing::ElementsAreArray;

std::vector<std::string> Forward(TextFile& f) {
  std::vector<std::string> lines;
  for (int64_t s = 0; s < f.End(); s = f.NextLine(s)) lines.emplace_back(f.Line(s));
  return lines;
}

std::vector<std::string> Backward(TextFile& f) {
  std::vector<std::string> lines;
  if (f.End() == 0) return lines;
  for (int64_t s = f.LastLine();; s = f.PrevLine(s)) {
    lines.emplace_back(f.Line(s));
    if (s == 0) break;
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

class TextFileTest : public ::testing::Test {
 protected:
  TextFile& OpenWith(const std::string& bytes) {
    dir.WriteFile("t.log", bytes);
    EXPECT_EQ(file.Open(dir.Path("t.log")), "");
    return file;
  }
  testing::DosTestDir dir;
  TextFile file;
};

TEST_F(TextFileTest, LinesTheSameForwardAndBackward) {
  const std::string x4k(TextFile::kMaxLineBytes, 'x');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n\n", {"", ""}},
      {"\r\n", {""}},
      // Ctrl-Z ends the text.
      {"ab\x1a"
       "cd\r\n",
       {"ab"}},
      {"a\n\x1a\nmore\n", {"a"}},
      {"\x1a", {}},
      // Other control bytes and tabs are part of the line.
      {"\x01\tb\x7f\xff\n", {"\x01\tb\x7f\xff"}},
      // Long runs are cut at every multiple of the limit in the file.
      {x4k + x4k + "tail", {x4k, x4k, "tail"}},
      {"yy" + x4k + "\n", {"yy" + x4k.substr(2), "xx"}},
      {x4k + "\r\nz", {x4k, "z"}},
      {x4k + "\n" + x4k, {x4k, x4k}},
      {x4k + "x\n", {x4k, "x"}},
      // Only long lines are cut: one that crosses a multiple of the limit is
      // whole.
      {std::string(4090, 'a') + "\n0123456789\r\n", {std::string(4090, 'a'), "0123456789"}},
  };
  for (const Case& c : cases) {
    TextFile& f = OpenWith(c.bytes);
    EXPECT_THAT(Forward(f), ElementsAreArray(c.lines)) << ::testing::PrintToString(c.bytes);
    EXPECT_THAT(Backward(f), ElementsAreArray(c.lines)) << ::testing::PrintToString(c.bytes);
  }
}

TEST_F(TextFileTest, RunsLongerThanTheLookBackMeetTheSamePieces) {
  // Runs that start off a multiple of the limit, past the 256 KB the reader
  // looks back, ending on a line end, a multiple, and the end of the file.
  for (const std::string& bytes :
       {"a\n" + std::string(300000, 'x') + "\r\nb\n", "abc\n" + std::string(262141, 'x') + "\n",
        "abc\n" + std::string(270333, 'x') + "\r\n", "z\r" + std::string(600000, 'x')}) {
    TextFile& f = OpenWith(bytes);
    std::vector<std::string> forward = Forward(f);
    EXPECT_THAT(Backward(f), ElementsAreArray(forward)) << bytes.size();
    std::string joined;
    for (const std::string& line : forward) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(TextFile::kMaxLineBytes));
      joined += line;
    }
    std::string text = bytes;
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    EXPECT_EQ(joined, text);
  }
}

TEST_F(TextFileTest, LineEndsAcrossTheReadersBlocks) {
  // A CR LF split over two 64 KB blocks is one line end.
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  bytes.resize(65535, '.');
  bytes += "\r\nlast";
  TextFile& f = OpenWith(bytes);
  std::vector<std::string> forward = Forward(f);
  EXPECT_THAT(Backward(f), ElementsAreArray(forward));
  EXPECT_EQ(forward.back(), "last");
  EXPECT_NE(forward[forward.size() - 2], "");
  EXPECT_EQ(f.Line(f.LastLine()), "last");
}

TEST_F(TextFileTest, GrowingFileShowsItsNewLines) {
  TextFile& f = OpenWith("one\n");
  EXPECT_EQ(f.Line(f.LastLine()), "one");
  EXPECT_EQ(f.Refresh(), TextFile::Change::kNone);
  std::ofstream(dir.Path("t.log"), std::ios::app) << "two\nthr";
  EXPECT_EQ(f.Refresh(), TextFile::Change::kGrew);
  EXPECT_EQ(f.Line(f.LastLine()), "thr");
  std::ofstream(dir.Path("t.log"), std::ios::app) << "ee\n";
  EXPECT_EQ(f.Refresh(), TextFile::Change::kGrew);
  EXPECT_THAT(Forward(f), ElementsAreArray({"one", "two", "three"}));
  dir.WriteFile("t.log", "x\n");
  EXPECT_EQ(f.Refresh(), TextFile::Change::kShrank);
  EXPECT_THAT(Forward(f), ElementsAreArray({"x"}));
  // Moved aside and begun afresh: the new file is read.
  std::filesystem::rename(dir.Path("t.log"), dir.Path("t.old"));
  dir.WriteFile("t.log", "new one\nand more\n");
  EXPECT_EQ(f.Refresh(), TextFile::Change::kShrank);
  EXPECT_THAT(Forward(f), ElementsAreArray({"new one", "and more"}));
  // Gone without a successor: what was read stays.
  EXPECT_EQ(f.LookAtName(), TextFile::Name::kSame);
  std::filesystem::remove(dir.Path("t.log"));
  EXPECT_EQ(f.LookAtName(), TextFile::Name::kRemoved);
  EXPECT_EQ(f.Refresh(), TextFile::Change::kNone);
  EXPECT_THAT(Forward(f), ElementsAreArray({"new one", "and more"}));
  // Something that cannot be read put under the name: the old file stays.
  std::filesystem::create_directory(dir.Path("t.log"));
  EXPECT_EQ(f.LookAtName(), TextFile::Name::kReplaced);
  EXPECT_EQ(f.Refresh(), TextFile::Change::kNone);
  EXPECT_THAT(Forward(f), ElementsAreArray({"new one", "and more"}));
  std::filesystem::remove(dir.Path("t.log"));
  if (geteuid() != 0) {  // permissions do not hold for root
    dir.WriteFile("t.log", "secret\n");
    std::filesystem::permissions(dir.Path("t.log"), std::filesystem::perms::none);
    EXPECT_EQ(f.Refresh(), TextFile::Change::kNone);
    EXPECT_THAT(Forward(f), ElementsAreArray({"new one", "and more"}));
    std::filesystem::remove(dir.Path("t.log"));
  }
  // A readable one in its place is followed.
  dir.WriteFile("t.log", "third\n");
  EXPECT_EQ(f.Refresh(), TextFile::Change::kShrank);
  EXPECT_EQ(f.LookAtName(), TextFile::Name::kSame);
  EXPECT_THAT(Forward(f), ElementsAreArray({"third"}));
}

// Truncated and written anew between two looks, to as many bytes or more:
// read afresh as a truncated file is; an append stays an append.
TEST_F(TextFileTest, RewrittenInPlaceToTheSameSizeOrMoreIsReadAfresh) {
  const std::string block(64 * 1024, 'x');
  struct Case {
    const char* what;
    std::string before, after;
    TextFile::Change change;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"the same size",
       "before, 18 bytes\r\n",
       "after truncation\r\n",
       TextFile::Change::kShrank,
       {"after truncation"}},
      {"larger",
       "before, 18 bytes\r\n",
       "after truncation, more\r\n",
       TextFile::Change::kShrank,
       {"after truncation, more"}},
      {"appended",
       "before, 18 bytes\r\n",
       "before, 18 bytes\r\nand more\r\n",
       TextFile::Change::kGrew,
       {"before, 18 bytes", "and more"}},
      // The end just past a block: the bytes before it count too.
      {"the same last bytes",
       "a\n" + block + "\r\n",
       "b\n" + block.substr(0, 65436) + "y" + block.substr(65437) + "\r\n",
       TextFile::Change::kShrank,
       {"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextFile& f = OpenWith(c.before);
    f.Line(f.LastLine());  // the end is read, as a page at the end reads it
    EXPECT_EQ(f.Refresh(), TextFile::Change::kNone);
    dir.WriteFile("t.log", c.after);
    EXPECT_EQ(f.Refresh(), c.change);
    std::vector<std::string> lines = Forward(f);
    lines.resize(std::min(lines.size(), c.lines.size()));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(f.End(), static_cast<int64_t>(c.after.size()));
    EXPECT_EQ(f.Refresh(), TextFile::Change::kNone);
  }
}

TEST_F(TextFileTest, FindWithoutRegardToCaseRoundTheEnd) {
  std::string bytes = "Caller: J\x8egerstr\x94m\r\n";  // ÄÖ in code page 437
  bytes += std::string(300 * 1024, 'z');               // beyond one search chunk
  bytes += "\r\nsecond NEEDLE here\r\n";
  TextFile& f = OpenWith(bytes);
  EXPECT_EQ(f.Find("needle", 0), static_cast<int64_t>(bytes.find("NEEDLE")));
  EXPECT_EQ(f.Find("J\x84GERSTR\x99M", 10), 8);  // wrapped round to the start
  EXPECT_EQ(f.Find("caller", 1), 0);
  EXPECT_EQ(f.Find("nowhere", 0), std::nullopt);
  int64_t hit = *f.Find("here", 0);
  EXPECT_EQ(f.Line(f.LineStartOf(hit)), "second NEEDLE here");
  // Text after a Ctrl-Z is not there.
  TextFile& g = OpenWith("seen\x1ahidden");
  EXPECT_EQ(g.Find("hidden", 0), std::nullopt);
  EXPECT_EQ(g.Find("SEEN", 2), 0);
}

}  // namespace
}  // namespace bwq::dos
