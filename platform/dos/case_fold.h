// Letter case as DOS has it in code page 437: A to Z, and the accented
// letters whose capitals the page holds as well (Ç ü é ä å æ ö ñ and theirs).
// Every comparison of the programs that ignores case folds through here, so
// "müller" finds "MÜLLER" wherever a name, a key or a line is looked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bwq::dos {

namespace case_fold_detail {

inline constexpr std::array<uint8_t, 256> kOtherCase = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  for (int c = 'A'; c <= 'Z'; ++c) {
    t[c] = static_cast<uint8_t>(c + 32);
    t[c + 32] = static_cast<uint8_t>(c);
  }
  // {capital, small}
  const uint8_t pairs[][2] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84},
                              {0x8F, 0x86}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}};
  for (const auto& p : pairs) {
    t[p[0]] = p[1];
    t[p[1]] = p[0];
  }
  return t;
}();

inline constexpr std::array<uint8_t, 256> kUpper = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 32);
  const uint8_t small[] = {0x87, 0x81, 0x82, 0x84, 0x86, 0x91, 0x94, 0xA4};
  for (uint8_t s : small) t[s] = kOtherCase[s];
  return t;
}();

}  // namespace case_fold_detail

// The letter in the other case, or c itself.
constexpr uint8_t OtherCase(uint8_t c) {
  return case_fold_detail::kOtherCase[c];
}
// The capital of a small letter, or c itself: the one spelling that
// comparisons without regard to case compare.
constexpr uint8_t UpperCase(uint8_t c) {
  return case_fold_detail::kUpper[c];
}
constexpr char UpperCase(char c) {
  return static_cast<char>(case_fold_detail::kUpper[static_cast<uint8_t>(c)]);
}
// The small letter of a capital, or c itself.
constexpr uint8_t LowerCase(uint8_t c) {
  return UpperCase(c) == c ? OtherCase(c) : c;
}
constexpr char LowerCase(char c) {
  return static_cast<char>(LowerCase(static_cast<uint8_t>(c)));
}

std::string UpperCased(std::string_view text);
bool SameIgnoringCase(std::string_view a, std::string_view b);
bool EndsIgnoringCase(std::string_view text, std::string_view ending);
// Where needle first stands in hay, or npos; an empty needle stands at 0.
std::size_t FindIgnoringCase(std::string_view hay, std::string_view needle);
// The same for a needle already UpperCased, for one folded once ahead of a
// long search: only the bytes of hay go through the table. Inline, as the
// searches through every record call it once a record.
inline std::size_t FindUpperCased(std::string_view hay, std::string_view upper_needle) {
  if (upper_needle.empty()) return 0;
  if (upper_needle.size() > hay.size()) return std::string_view::npos;
  const char first = upper_needle[0];
  const std::size_t last = hay.size() - upper_needle.size();
  for (std::size_t i = 0; i <= last; ++i) {
    if (UpperCase(hay[i]) != first) continue;
    std::size_t j = 1;
    while (j < upper_needle.size() && UpperCase(hay[i + j]) == upper_needle[j]) ++j;
    if (j == upper_needle.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace bwq::dos
