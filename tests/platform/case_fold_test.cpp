#include "platform/dos/case_fold.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace bwq::dos {
namespace {

// Every byte: the letters that have both cases in code page 437 fold to
// their capital and back; all other bytes (the accented letters without a
// capital among them) stay as they are.
TEST(CaseFoldTest, TheLettersOfCodePage437ThatHaveBothCases) {
  struct Pair {
    uint8_t capital;
    uint8_t small;
    const char* name;
  };
  std::vector<Pair> pairs = {
      {0x80, 0x87, "C cedilla"},   {0x9A, 0x81, "U diaeresis"}, {0x90, 0x82, "E acute"},
      {0x8E, 0x84, "A diaeresis"}, {0x8F, 0x86, "A ring"},      {0x92, 0x91, "AE"},
      {0x99, 0x94, "O diaeresis"}, {0xA5, 0xA4, "N tilde"},
  };
  for (int c = 'A'; c <= 'Z'; ++c) {
    pairs.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(c + 32), "ASCII"});
  }
  std::array<bool, 256> letter{};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(UpperCase(p.small), p.capital);
    EXPECT_EQ(UpperCase(p.capital), p.capital);
    EXPECT_EQ(LowerCase(p.capital), p.small);
    EXPECT_EQ(LowerCase(p.small), p.small);
    EXPECT_EQ(OtherCase(p.small), p.capital);
    EXPECT_EQ(OtherCase(p.capital), p.small);
    letter[p.capital] = letter[p.small] = true;
  }
  for (int c = 0; c < 256; ++c) {
    if (letter[c]) continue;
    const auto b = static_cast<uint8_t>(c);
    EXPECT_EQ(UpperCase(b), b) << c;
    EXPECT_EQ(LowerCase(b), b) << c;
    EXPECT_EQ(OtherCase(b), b) << c;
  }
}

TEST(CaseFoldTest, ComparisonsIgnoreTheCaseOfEveryFoldingLetter) {
  const std::string mueller = "M\x9ALLER";  // MÜLLER
  EXPECT_TRUE(SameIgnoringCase("m\x81ller", mueller));
  EXPECT_FALSE(SameIgnoringCase("muller", mueller));
  EXPECT_FALSE(SameIgnoringCase("m\x81lle", mueller));
  EXPECT_EQ(FindIgnoringCase("Hans " + mueller, "\x81ll"), 6u);
  EXPECT_EQ(FindIgnoringCase("abc", ""), 0u);
  EXPECT_EQ(FindIgnoringCase("ab", "abc"), std::string::npos);
  // A needle folded once ahead: the same answers, the last place included.
  for (auto [hay, needle] : {std::pair<std::string, std::string>{"Hans " + mueller, "\x81ll"},
                             {"abc", ""},
                             {"ab", "abc"},
                             {"xxaXab", "AB"},
                             {"abcab", "CAB"},
                             {"a", "b"}}) {
    SCOPED_TRACE(hay + " / " + needle);
    EXPECT_EQ(FindUpperCased(hay, UpperCased(needle)), FindIgnoringCase(hay, needle));
  }
  EXPECT_EQ(FindUpperCased("abcab", "CAB"), 2u);
  // Long texts, eight places at a time where the needle starts with ASCII:
  // the first place always, at every offset and near the end, in any case.
  std::mt19937 random(5);
  const std::string letters = "aAbB \x82\x90x";  // é and É among them
  auto text = [&](std::size_t n) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += letters[random() % letters.size()];
    return t;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string hay = text(random() % 40);
    const std::string needle = text(1 + random() % 4);
    SCOPED_TRACE(hay + " / " + needle);
    ASSERT_EQ(FindUpperCased(hay, UpperCased(needle)), FindIgnoringCase(hay, needle));
    // And sixteen at a time in a text with room after it: what lies past
    // its end (here bytes that could match) is never found.
    const std::string upper = UpperCased(needle);
    const std::string roomy = hay + text(UpperNeedle::kRoomAfter);
    ASSERT_EQ(UpperNeedle(upper).FindWithRoomAfter(roomy.data(), hay.size()),
              FindIgnoringCase(hay, needle));
  }
  EXPECT_FALSE(SameIgnoringCase("\x85", "A"));  // à has no capital in the page
  EXPECT_TRUE(EndsIgnoringCase("START.BAT", ".bat"));
  EXPECT_FALSE(EndsIgnoringCase("bat", ".bat"));
  EXPECT_EQ(UpperCased("\x87"
                       "a\x91z1"),
            "\x80"
            "A\x92Z1");
}

}  // namespace
}  // namespace bwq::dos
