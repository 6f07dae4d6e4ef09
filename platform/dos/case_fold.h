// Letter case as DOS has it in code page 437: A to Z, and the accented
// letters whose capitals the page holds as well (Ç ü é ä å æ ö ñ and theirs).
// Every comparison of the programs that ignores case folds through here, so
// "müller" finds "MÜLLER" wherever a name, a key or a line is looked for.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// A needle already UpperCased, to be found in many texts (a key in every
// record): folded once ahead of the search, so that only the bytes of each
// text go through the table. Inline, as the searches call it once a record.
//
// Where the needle's first and last bytes are ASCII (the only bytes that
// fold to one are itself and, for a letter, its small letter), eight places
// at a time are passed over at once unless one of them holds the first
// byte with the last at its distance.
class UpperNeedle {
 public:
  explicit UpperNeedle(std::string_view upper)
      : needle_(upper),
        head_(ByteOf(upper.empty() ? '\0' : upper.front())),
        tail_(ByteOf(upper.empty() ? '\0' : upper.back())),
        reach_(upper.empty() ? 0 : upper.size() - 1) {}

  // Where the needle first stands in hay, or npos; an empty needle at 0.
  std::size_t FindIn(std::string_view hay) const {
    if (needle_.empty()) return 0;
    if (needle_.size() > hay.size()) return std::string_view::npos;
    const std::size_t last = hay.size() - needle_.size();
    for (std::size_t i = 0; i <= last;) {
      if (head_.ascii && i + 8 <= hay.size()) {
        uint64_t found = Zeros((Eight(hay, i) | head_.set) ^ head_.wanted);
        if (found != 0 && reach_ > 0 && tail_.ascii && i + reach_ + 8 <= hay.size()) {
          found &= Zeros((Eight(hay, i + reach_) | tail_.set) ^ tail_.wanted);
        }
        if (found == 0) {
          i += 8;
          continue;
        }
      }
      if (StandsAt(hay.data(), i)) return i;
      ++i;
    }
    return std::string_view::npos;
  }

  // The same in a text that may be read up to kRoomAfter bytes past its end
  // (a key inside a run of records read with that room after the run):
  // sixteen places at a time however short the text is, and only a place
  // that holds the first byte with the last at its distance is compared
  // byte by byte.
  static constexpr std::size_t kRoomAfter = 16;
  std::size_t FindWithRoomAfter(const char* text, std::size_t size) const {
    if (!head_.ascii || !tail_.ascii || needle_.empty() ||
        std::endian::native != std::endian::little) {
      return FindIn({text, size});
    }
    if (needle_.size() > size) return std::string_view::npos;
    const std::size_t places = size - needle_.size() + 1;
    for (std::size_t i = 0; i < places; i += 16) {
      const Lanes candidates =
          ((Sixteen(text + i) | head_.set16) == head_.wanted16) &
          ((Sixteen(text + i + reach_) | tail_.set16) == tail_.wanted16) &
          (kLaneNumbers < static_cast<uint8_t>(std::min<std::size_t>(places - i, 16)));
      uint64_t halves[2];
      std::memcpy(halves, &candidates, sizeof halves);
      for (int h = 0; h < 2; ++h) {
        for (uint64_t found = halves[h]; found != 0; found &= found - 1) {
          const std::size_t at = i + 8 * static_cast<std::size_t>(h) +
                                 static_cast<std::size_t>(std::countr_zero(found)) / 8;
          if (StandsAt(text, at)) return at;
        }
      }
    }
    return std::string_view::npos;
  }

 private:
  static constexpr uint64_t kOnes = 0x0101010101010101u;
  // Sixteen bytes side by side, and what comparing them gives: all ones in
  // every lane where it holds.
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  using Lanes = signed char __attribute__((vector_size(16)));
  static constexpr Bytes16 kLaneNumbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  struct Byte {
    bool ascii;
    uint64_t set, wanted;     // (eight | set) ^ wanted is zero where it stands
    Bytes16 set16, wanted16;  // (sixteen | set16) == wanted16 where it stands
  };
  // A letter and its small letter are the bytes that, with bit 5 set, are
  // the small letter; any other byte is only itself.
  static Byte ByteOf(char c) {
    const auto b = static_cast<uint8_t>(c);
    const bool letter = b >= 'A' && b <= 'Z';
    const uint8_t set = letter ? 0x20 : 0, wanted = letter ? static_cast<uint8_t>(b | 0x20) : b;
    return Byte{b < 0x80, kOnes * set, kOnes * wanted, Bytes16{} + set, Bytes16{} + wanted};
  }
  static Bytes16 Sixteen(const char* at) {
    Bytes16 sixteen;
    std::memcpy(&sixteen, at, 16);
    return sixteen;
  }
  // The high bit of every byte that is zero, and maybe of some above one.
  static uint64_t Zeros(uint64_t v) { return (v - kOnes) & ~v & (kOnes << 7); }
  static uint64_t Eight(std::string_view hay, std::size_t i) { return Eight(hay.data() + i); }
  static uint64_t Eight(const char* at) {
    uint64_t eight;
    std::memcpy(&eight, at, 8);
    return eight;
  }
  // The whole needle stands at text[i] (the bytes up to its end are there).
  bool StandsAt(const char* text, std::size_t i) const {
    std::size_t j = 0;
    while (j < needle_.size() && UpperCase(text[i + j]) == needle_[j]) ++j;
    return j == needle_.size();
  }

  std::string_view needle_;
  Byte head_, tail_;
  std::size_t reach_;
};

// The same as FindIgnoringCase for a needle already UpperCased.
inline std::size_t FindUpperCased(std::string_view hay, std::string_view upper_needle) {
  return UpperNeedle(upper_needle).FindIn(hay);
}

}  // namespace bwq::dos
