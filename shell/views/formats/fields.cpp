/*
 * Translates single fields of a binary record to the text or number a user sees, and typed text
 * back to the stored bytes. A Field gives the type, offset, size and, for a flag, the bit; the
 * record is passed in by the caller, and nothing is kept between calls. Show, Number, IsSet and
 * TextInPlace only read, while Parse checks the typed text and then writes it into the record.
 * Multi-byte values go through ReadLE and WriteLE, lowest byte first, so the result does not
 * depend on the machine. Offsets and sizes are not checked here: the field must lie inside the
 * record.
 */
#include "shell/views/formats/fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/records.h"
#include "platform/dos/dos_clock.h"

namespace bwq::fields {
namespace {

// A size of 0 marks the types whose length differs from field to field and has to come from the
// field itself.
struct TypeInfo {
  FieldType type;
  std::string_view name;
  std::size_t size;
};

// The rows must stand in the order of the FieldType values, because Info uses the value as the
// index. Names must be in lower case, because TypeFromName folds only the name it is given.
constexpr std::array<TypeInfo, 14> kTypes = {{
    {FieldType::kShortString, "string", 0},
    {FieldType::kFixedText, "text", 0},
    {FieldType::kByte, "byte", 1},
    {FieldType::kBoolean, "bool", 1},
    {FieldType::kInt16, "int16", 2},
    {FieldType::kUInt16, "uint16", 2},
    {FieldType::kInt32, "int32", 4},
    {FieldType::kUInt32, "uint32", 4},
    {FieldType::kReal6, "real", 6},
    {FieldType::kSingle, "single", 4},
    {FieldType::kDouble, "double", 8},
    {FieldType::kDosDate, "date", 2},
    {FieldType::kDosTime, "time", 2},
    {FieldType::kFlag, "flag", 1},
}};

const TypeInfo& Info(FieldType type) {
  return kTypes[static_cast<std::size_t>(type)];
}

// Starts at the highest byte and shifts each earlier result up: the bytes 34 12 (hex) give 12,
// then 1234. At most eight bytes fit.
uint64_t ReadLE(const uint8_t* p, std::size_t n) {
  uint64_t v = 0;
  for (std::size_t i = n; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// Bits above the n bytes are dropped. That is right for negative numbers too: -2 in two bytes
// becomes FE FF, which ReadInteger turns back into -2.
void WriteLE(uint8_t* p, std::size_t n, uint64_t v) {
  for (std::size_t i = 0; i < n; ++i) {
    p[i] = static_cast<uint8_t>(v & 0xFF);
    v >>= 8;
  }
}

// The range of an integer type.
struct Range {
  int64_t min, max;
};
// int64_t holds the limits of the signed and unsigned types alike. The default is meant for
// kUInt32, so ask IsInteger first, as Parse does.
Range IntRange(FieldType type) {
  switch (type) {
    case FieldType::kByte:
      return {0, 255};
    case FieldType::kInt16:
      return {-32768, 32767};
    case FieldType::kUInt16:
      return {0, 65535};
    case FieldType::kInt32:
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    default:
      return {0, std::numeric_limits<uint32_t>::max()};
  }
}

// Dates, times and yes/no fields are stored as whole numbers too but are left out, so that Parse
// and Show treat them by their own rules.
bool IsInteger(FieldType type) {
  return type == FieldType::kByte || type == FieldType::kInt16 || type == FieldType::kUInt16 ||
         type == FieldType::kInt32 || type == FieldType::kUInt32;
}

// The narrowing casts bring the sign back: FF FF is read as 65535 and becomes -1 for an int16,
// while a uint16 stays 65535.
int64_t ReadInteger(const Field& f, const uint8_t* p) {
  uint64_t raw = ReadLE(p, f.size);
  switch (f.type) {
    case FieldType::kInt16:
      return static_cast<int16_t>(raw);
    case FieldType::kInt32:
      return static_cast<int32_t>(raw);
    default:
      return static_cast<int64_t>(raw);
  }
}

// The bits are copied and not reached through a float pointer, as a field may start at any offset
// in the record.
float ReadSingle(const uint8_t* p) {
  uint32_t raw = static_cast<uint32_t>(ReadLE(p, 4));
  float v;
  std::memcpy(&v, &raw, 4);
  return v;
}

double ReadDouble(const uint8_t* p) {
  uint64_t raw = ReadLE(p, 8);
  double v;
  std::memcpy(&v, &raw, 8);
  return v;
}

// The shortest decimal text that reads back as the same value.
template <class T>
std::string ShortestText(T value) {
  std::array<char, 64> buffer;
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec != std::errc()) return "?";
  return std::string(buffer.data(), end);
}

// A Pascal real with the fewest digits that give the same six bytes again.
std::string Real6Text(const uint8_t* p) {
  // Tries one digit more each time until the text converts back to the stored bytes, so a stored
  // 0.1 is shown as 0.1 and not with the digits of its rounding error. Bytes that ToReal6 would
  // not write, such as a zero exponent byte with other bytes set, never match and fall through to
  // the last line.
  const double v = FromReal6(p);
  std::array<uint8_t, 6> again;
  for (int digits = 1; digits <= 17; ++digits) {
    std::array<char, 64> buffer;
    std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, v);
    double parsed = std::strtod(buffer.data(), nullptr);
    if (ToReal6(parsed, again.data()) && std::memcmp(again.data(), p, 6) == 0) {
      return ShortestText(parsed);  // 2500, not 2.5e+03
    }
  }
  return ShortestText(v);
}

std::string TwoDigits(int v) {
  std::array<char, 16> buffer;
  std::snprintf(buffer.data(), buffer.size(), "%02d", v);
  return buffer.data();
}

// Only blanks are removed, not tabs. The result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// from_chars takes no leading plus sign, so it is removed first. The number must reach the end of
// the text: "12x" is refused, as is a value too large for 64 bits.
std::optional<int64_t> ParseInteger(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseReal(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also accepts words such as "inf" and "nan", which the last test turns away.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

// Whole numbers separated by sep, each of one or two digits ("03-15-91").
std::optional<std::array<int, 3>> ParseParts(std::string_view s, char sep, bool third_optional) {
  s = Trim(s);
  std::array<int, 3> parts{0, 0, 0};
  std::size_t count = 0;
  while (count < 3) {
    // Up to three digits are read though two are allowed, so that a number such as 123 is seen as
    // too long and refused.
    std::size_t n = 0;
    int v = 0;
    while (n < s.size() && n < 3 && s[n] >= '0' && s[n] <= '9') v = v * 10 + (s[n++] - '0');
    if (n == 0 || n > 2) return std::nullopt;
    parts[count++] = v;
    s.remove_prefix(n);
    if (s.empty()) break;
    if (s.front() != sep) return std::nullopt;
    s.remove_prefix(1);
  }
  // With third_optional two parts are enough and the third stays 0: "12:30" gives 12, 30, 0.
  if (!s.empty() || count < (third_optional ? 2u : 3u)) return std::nullopt;
  return parts;
}

}  // namespace

std::string_view TypeName(FieldType type) {
  return Info(type).name;
}

// Upper-case letters are folded by hand, so "Int16" finds "int16" whatever the locale. An unknown
// name gives no value.
std::optional<FieldType> TypeFromName(std::string_view name) {
  for (const TypeInfo& t : kTypes) {
    if (t.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == t.name[i];
    }
    if (same) return t.type;
  }
  return std::nullopt;
}

// Returns 0 for string and text, whose size the caller has to get elsewhere.
std::size_t FixedSize(FieldType type) {
  return Info(type).size;
}

// These are the types for which Number gives a value; the two must be kept in step.
bool IsNumeric(FieldType type) {
  return IsInteger(type) || type == FieldType::kReal6 || type == FieldType::kSingle ||
         type == FieldType::kDouble;
}

bool IsYesNo(FieldType type) {
  return type == FieldType::kBoolean || type == FieldType::kFlag;
}

std::size_t ShownWidth(const Field& f) {
  switch (f.type) {
    case FieldType::kShortString:
      // The size includes the length byte, so a field of 31 bytes shows at most 30 characters.
      return f.size - 1;
    case FieldType::kFixedText:
      return f.size;
    case FieldType::kByte:
      return 3;  // 255
    case FieldType::kBoolean:
    case FieldType::kFlag:
      return 3;  // Yes
    case FieldType::kInt16:
      return 6;  // -32768
    case FieldType::kUInt16:
      return 5;  // 65535
    case FieldType::kInt32:
      return 11;  // -2147483648
    case FieldType::kUInt32:
      return 10;  // 4294967295
    case FieldType::kDosDate:
    case FieldType::kDosTime:
      // MM-DD-YY and HH:MM:SS are both eight characters long.
      return 8;
    default:
      return 12;  // a real: most values need far fewer
  }
}

// The first byte is the exponent with 129 added, and 0 there means zero whatever the other bytes
// hold. The top bit of the last byte is the sign, and the leading 1 of the mantissa is not stored.
// 82 00 00 00 00 20 (hex) is 1.25 * 2^(130 - 129) = 2.5.
double FromReal6(const uint8_t* b) {
  if (b[0] == 0) return 0.0;
  // 39 mantissa bits: bytes 1 to 4 and the low seven bits of byte 5.
  uint64_t mantissa = ReadLE(b + 1, 5) & ((uint64_t{1} << 39) - 1);
  double v = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -39), b[0] - 129);
  return (b[5] & 0x80) ? -v : v;
}

bool ToReal6(double value, uint8_t* b) {
  if (!std::isfinite(value)) return false;
  std::memset(b, 0, 6);
  if (value == 0.0) return true;
  bool negative = value < 0;
  int exponent = 0;
  double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
  // value = 1.m * 2^(exponent - 1); 40 significant bits, rounded.
  uint64_t significand = static_cast<uint64_t>(std::llround(std::ldexp(fraction, 40)));
  // Rounding can carry into a 41st bit: a value a hair below 2 rounds up to 2^40, and is halved
  // with the exponent raised to give exactly 2.
  if (significand >= (uint64_t{1} << 40)) {
    significand >>= 1;
    ++exponent;
  }
  int biased = exponent - 1 + 129;
  if (biased > 255) return false;
  if (biased < 1) return true;  // below the smallest real: zero
  // The mask drops the leading 1, which frees its place for the sign bit set below.
  WriteLE(b + 1, 5, significand & ((uint64_t{1} << 39) - 1));
  b[0] = static_cast<uint8_t>(biased);
  if (negative) b[5] |= 0x80;
  return true;
}

// The year since 1980 is in the top seven bits, then four bits of month and five of day. Nothing
// is checked, so a damaged word can give a month of 0 or 15.
DosDateParts UnpackDate(uint16_t w) {
  return {1980 + (w >> 9), (w >> 5) & 0x0F, w & 0x1F};
}

// 03-15-91 becomes 11 * 512 + 3 * 32 + 15 = 5743. The parts must be in range already, or they
// spill into each other's bits.
uint16_t PackDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

DosTimeParts UnpackTime(uint16_t w) {
  return {w >> 11, (w >> 5) & 0x3F, (w & 0x1F) * 2};
}

// Five bits are left for the seconds, so they are kept in steps of two: 13:45:31 is stored as
// 28079 and read back as 13:45:30.
uint16_t PackTime(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// The view points into the record itself, so it must not outlive the record or be kept across a
// change to it. Types other than the two text types give no value.
std::optional<std::string_view> TextInPlace(const Field& f, std::span<const uint8_t> record) {
  const char* p = reinterpret_cast<const char*>(record.data() + f.offset);
  switch (f.type) {
    case FieldType::kShortString:
      // A damaged length byte must not make the field read into its neighbour.
      return std::string_view(p + 1, std::min<std::size_t>(static_cast<uint8_t>(p[0]), f.size - 1));
    case FieldType::kFixedText: {
      std::string_view text(p, f.size);
      // Text ends at the first NUL, if there is one; bytes after it are not shown.
      text = text.substr(0, text.find('\0'));
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      return text;
    }
    default:
      return std::nullopt;
  }
}

std::string Show(const Field& f, std::span<const uint8_t> record) {
  const uint8_t* p = record.data() + f.offset;
  switch (f.type) {
    case FieldType::kShortString:
    case FieldType::kFixedText:
      return std::string(*TextInPlace(f, record));
    case FieldType::kBoolean:
      return p[0] != 0 ? "Yes" : "No";
    case FieldType::kFlag:
      return (p[0] >> f.bit) & 1 ? "Yes" : "No";
    case FieldType::kReal6:
      return Real6Text(p);
    case FieldType::kSingle:
      return ShortestText(ReadSingle(p));
    case FieldType::kDouble:
      return ShortestText(ReadDouble(p));
    case FieldType::kDosDate: {
      // A zero word means no date. Unpacked like the others it would be shown as 00-00-80.
      if (ReadLE(p, 2) == 0) return "00-00-00";
      DosDateParts d = UnpackDate(static_cast<uint16_t>(ReadLE(p, 2)));
      return TwoDigits(d.month) + "-" + TwoDigits(d.day) + "-" + TwoDigits(d.year % 100);
    }
    case FieldType::kDosTime: {
      DosTimeParts t = UnpackTime(static_cast<uint16_t>(ReadLE(p, 2)));
      return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
    }
    default:
      return std::to_string(ReadInteger(f, p));
  }
}

// Text, dates, times and yes/no fields give no value. The integer types have at most 32 bits, so a
// double holds them exactly.
std::optional<double> Number(const Field& f, std::span<const uint8_t> record) {
  const uint8_t* p = record.data() + f.offset;
  if (IsInteger(f.type)) return static_cast<double>(ReadInteger(f, p));
  switch (f.type) {
    case FieldType::kReal6:
      return FromReal6(p);
    case FieldType::kSingle:
      return ReadSingle(p);
    case FieldType::kDouble:
      return ReadDouble(p);
    default:
      return std::nullopt;
  }
}

// A flag is judged by its own bit only, as the rest of its byte may belong to other flags.
bool IsSet(const Field& f, std::span<const uint8_t> record) {
  const uint8_t* p = record.data() + f.offset;
  if (f.type == FieldType::kFlag) return (p[0] >> f.bit) & 1;
  return std::any_of(p, p + f.size, [](uint8_t b) { return b != 0; });
}

// No value back means the field was written; a string is the message for the user, and the record
// is then unchanged. This holds because each case checks its input before it writes.
std::optional<std::string> Parse(const Field& f, std::string_view typed,
                                 std::span<uint8_t> record) {
  uint8_t* p = record.data() + f.offset;
  if (IsInteger(f.type)) {
    Range r = IntRange(f.type);
    auto v = ParseInteger(typed);
    if (!v || *v < r.min || *v > r.max) {
      return "Give a whole number from " + std::to_string(r.min) + " to " + std::to_string(r.max) +
             ".";
    }
    WriteLE(p, f.size, static_cast<uint64_t>(*v));
    return std::nullopt;
  }
  switch (f.type) {
    case FieldType::kShortString:
      // One byte of the field is kept for the length, so the text may have size - 1 characters.
      SetShortString(record.data(), f.offset, f.size - 1, typed);
      return std::nullopt;
    case FieldType::kFixedText: {
      // The padding the field already uses: NULs when it holds one, else blanks.
      const bool nul_padded = std::find(p, p + f.size, 0) != p + f.size;
      // Typed text longer than the field is cut without a message.
      std::size_t n = std::min(typed.size(), f.size);
      std::memcpy(p, typed.data(), n);
      std::memset(p + n, nul_padded ? 0 : ' ', f.size - n);
      return std::nullopt;
    }
    case FieldType::kBoolean:
    case FieldType::kFlag: {
      std::string_view t = Trim(typed);
      // A single character is judged as it stands, and the full words count only in the spellings
      // listed. Anything else, an empty answer included, ends as '?' and is refused.
      char c = t.size() == 1 ? t.front() : (t == "Yes" || t == "yes" || t == "YES" ? 'Y' : '?');
      if (t == "No" || t == "no" || t == "NO") c = 'N';
      if (c != 'Y' && c != 'y' && c != 'N' && c != 'n') return std::string("Answer Y or N.");
      bool on = c == 'Y' || c == 'y';
      if (f.type == FieldType::kBoolean) {
        p[0] = on ? 1 : 0;
      } else {
        // Only the field's bit changes: switching on bit 2 turns a byte of 1 into 5.
        p[0] = static_cast<uint8_t>(on ? p[0] | (1u << f.bit) : p[0] & ~(1u << f.bit));
      }
      return std::nullopt;
    }
    case FieldType::kReal6:
    case FieldType::kSingle:
    case FieldType::kDouble: {
      auto v = ParseReal(typed);
      // The limit for a Pascal real lies just under 2^127, about 1.7014e38, where ToReal6 would
      // give up after clearing the bytes. For a single the limit keeps the cast to float in range.
      const double max = f.type == FieldType::kReal6    ? 1.7e38
                         : f.type == FieldType::kSingle ? std::numeric_limits<float>::max()
                                                        : std::numeric_limits<double>::max();
      if (!v || std::fabs(*v) > max) return std::string("Give a number such as 12.5.");
      if (f.type == FieldType::kReal6) {
        if (!ToReal6(*v, p)) return std::string("Give a number such as 12.5.");
      } else if (f.type == FieldType::kSingle) {
        float s = static_cast<float>(*v);
        uint32_t raw;
        std::memcpy(&raw, &s, 4);
        WriteLE(p, 4, raw);
      } else {
        uint64_t raw;
        std::memcpy(&raw, &*v, 8);
        WriteLE(p, 8, raw);
      }
      return std::nullopt;
    }
    case FieldType::kDosDate: {
      auto parts = ParseParts(typed, '-', false);
      const std::string wrong = "Give a date as MM-DD-YY.";
      if (!parts) return wrong;
      auto [month, day, yy] = *parts;
      // All zeros is taken before the date check and stored as the zero word, which Show gives
      // back as 00-00-00.
      if (month == 0 && day == 0 && yy == 0) {
        WriteLE(p, 2, 0);
        return std::nullopt;
      }
      // Two-digit years: 80 to 99 are 1980 to 1999, 00 to 79 from 2000 on.
      int year = yy >= 80 ? 1900 + yy : 2000 + yy;
      if (!dos::IsValidDate(year, month, day)) return wrong;
      WriteLE(p, 2, PackDate(year, month, day));
      return std::nullopt;
    }
    case FieldType::kDosTime: {
      auto parts = ParseParts(typed, ':', true);
      // Text that cannot be split becomes 99:99:99 and so fails the same range test as a wrong
      // time.
      auto [hour, minute, second] = parts.value_or(std::array<int, 3>{99, 99, 99});
      if (hour > 23 || minute > 59 || second > 59) {
        return std::string("Give a time as HH:MM or HH:MM:SS.");
      }
      WriteLE(p, 2, PackTime(hour, minute, second));
      return std::nullopt;
    }
    default:
      return std::string("This field cannot be changed.");
  }
}

}  // namespace bwq::fields
