// The field types of the bulletin board's records, as the sysop's layouts
// name them: how each is read from a record's bytes, shown, and written
// back from a typed answer.
//
// A field owns the bytes [offset, offset + size) of its record (a flag owns
// one bit of its byte). Writing a field changes those bytes only (a flag:
// that bit only); everything else in the record stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bwq::fields {

enum class FieldType {
  kShortString,  // length byte + up to size - 1 characters
  kFixedText,    // size characters, padded with blanks or NULs
  kByte,         // 0..255
  kBoolean,      // 0 false, non-zero true; written 0/1
  kInt16,
  kUInt16,
  kInt32,
  kUInt32,   // all little-endian
  kReal6,    // the 6-byte Pascal real
  kSingle,   // 4-byte IEEE
  kDouble,   // 8-byte IEEE
  kDosDate,  // packed date word: year - 1980, month, day
  kDosTime,  // packed time word: hour, minute, second / 2
  kFlag,     // one bit of a byte
};

struct Field {
  std::string name;
  FieldType type = FieldType::kByte;
  std::size_t offset = 0;
  std::size_t size = 1;
  int bit = 0;  // kFlag only: 0 (lowest) to 7
};

// The name a layout gives the type ("string", "uint16", "flag", ...), and back.
std::string_view TypeName(FieldType type);
std::optional<FieldType> TypeFromName(std::string_view name);
// The size every field of the type has; 0 for the texts, whose size is the
// layout's to choose.
std::size_t FixedSize(FieldType type);
// True for the types that read as a number (the integers and reals).
bool IsNumeric(FieldType type);
// True for the types that read as yes/no (boolean byte, flag).
bool IsYesNo(FieldType type);
// The most characters Show gives for the field: a text's capacity, the
// longest number of an integer type, 8 for a date or a time, 3 for yes/no.
std::size_t ShownWidth(const Field& field);

// The field's value as shown to the sysop: texts as stored (a fixed text up
// to its first NUL, trailing blanks dropped), numbers in decimal, yes/no as
// "Yes"/"No", dates as MM-DD-YY, times as HH:MM:SS. `record` holds at least
// offset + size bytes.
std::string Show(const Field& field, std::span<const uint8_t> record);
// A text field's value as Show gives it, read in place in record (valid as
// long as record is); nothing for the other types.
std::optional<std::string_view> TextInPlace(const Field& field, std::span<const uint8_t> record);

// The value of a numeric field (integers exactly, reals as read); nothing
// for the other types.
std::optional<double> Number(const Field& field, std::span<const uint8_t> record);
// True when a yes/no field is set, or any other field holds a non-zero byte.
bool IsSet(const Field& field, std::span<const uint8_t> record);

// Checks a typed answer and, when it is good, writes it into the field's
// bytes of record. Texts are cut to their capacity; numbers must lie in the
// type's range; yes/no takes Y or N (any case); dates are MM-DD-YY (00-00-00
// for none), times HH:MM or HH:MM:SS. Gives nothing when written, else the
// sentence that says what a good answer is; the record is then untouched.
std::optional<std::string> Parse(const Field& field, std::string_view typed,
                                 std::span<uint8_t> record);

// The 6-byte Pascal real: exponent byte (bias 129, 0 for zero), 39 bits of
// mantissa with an implied leading 1, sign in the top bit of the last byte.
double FromReal6(const uint8_t* bytes);
// False when the value is too large for the type (or not a number); tiny
// values become zero.
bool ToReal6(double value, uint8_t* bytes);

// DOS date and time words.
struct DosDateParts {
  int year, month, day;
};
struct DosTimeParts {
  int hour, minute, second;
};
DosDateParts UnpackDate(uint16_t word);
uint16_t PackDate(int year, int month, int day);
DosTimeParts UnpackTime(uint16_t word);
uint16_t PackTime(int hour, int minute, int second);

}  // namespace bwq::fields
