/*
 * Builds a Layout from the settings of one section and gathers the mistakes on the way. Add takes
 * the settings in the order they stand; a field is checked against the fields before it and
 * stored, while key, deleted, uploads, downloads and list are kept as names with their lines.
 * Finish comes last: with all fields known, it turns those names into indexes and compares the
 * fields with the record size, so a setting may name a field given further down. One mistake
 * anywhere means no layout.
 */
#include "shell/views/formats/layout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace bwq::layout {
namespace {

using fields::Field;
using fields::FieldType;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Only A to Z are folded, whatever the locale; other bytes must match exactly. The four-iterator
// equal also makes names of different length unequal.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The whole trimmed text must be digits: "36 x", "-1", an empty text and a number too large for
// size_t all give nothing.
std::optional<std::size_t> ParseSize(std::string_view s) {
  s = Trim(s);
  std::size_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Empty parts are kept, so "a,,b" gives three and an empty text gives one empty part; callers
// check for them. The parts point into the text of s.
std::vector<std::string_view> SplitCommas(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t comma = s.find(',');
    parts.push_back(Trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return parts;
}

// The last byte is included: offset 0 with size 36 reads "bytes 0-35". The size must be at least
// 1, which AddField sees to.
std::string Bytes(const Field& f) {
  return "bytes " + std::to_string(f.offset) + "-" + std::to_string(f.offset + f.size - 1);
}

// The ranges are half-open: a field at 0 of size 36 and one at 36 only touch. A flag and a field
// of another type on the same byte do overlap.
bool Overlap(const Field& a, const Field& b) {
  if (a.offset + a.size <= b.offset || b.offset + b.size <= a.offset) return false;
  // Flags share their byte with the other flags of it, each on its own bit.
  bool both_flags = a.type == FieldType::kFlag && b.type == FieldType::kFlag;
  return !both_flags || a.bit == b.bit;
}

}  // namespace

LayoutParser::LayoutParser(std::string section, int section_line) : section_line_(section_line) {
  layout_.section = std::move(section);
}

void LayoutParser::Error(int line, std::string what) {
  errors_.push_back({line, std::move(what)});
}

// The line is noted before Add looks at the value, so a second "record" counts as a repeat even
// when the first was wrong.
bool LayoutParser::Once(std::string_view key, int line) {
  for (const auto& [name, first] : given_) {
    if (SameName(name, key)) {
      Error(line, std::string(key) + " is already given on line " + std::to_string(first));
      return false;
    }
  }
  given_.emplace_back(std::string(key), line);
  return true;
}

void LayoutParser::Add(std::string_view key, std::string_view value, int line) {
  key = Trim(key);
  value = Trim(value);
  if (SameName(key, "field")) {
    AddField(value, line);
    return;
  }
  const bool known = SameName(key, "file") || SameName(key, "record") || SameName(key, "header") ||
                     SameName(key, "key") || SameName(key, "deleted") || SameName(key, "uploads") ||
                     SameName(key, "downloads");
  // A list is not among the known names here, so a later good list replaces the one before it.
  if (known && !Once(key, line)) return;
  if (SameName(key, "file")) {
    if (value.empty()) Error(line, "file names no file");
    layout_.file = std::string(value);
  } else if (SameName(key, "record") || SameName(key, "header")) {
    auto n = ParseSize(value);
    bool record = SameName(key, "record");
    // Noted even for a wrong value, so that Finish does not add "gives no record" to the mistake
    // reported here.
    if (record) record_line_ = line;
    const std::size_t low = record ? 1 : 0;
    const std::size_t high = record ? kMaxRecordSize : kMaxHeader;
    if (!n || *n < low || *n > high) {
      Error(line, std::string(key) + " must be a whole number from " + std::to_string(low) +
                      " to " + std::to_string(high) + ", not \"" + std::string(value) + "\"");
      return;
    }
    if (record) {
      layout_.record_size = *n;
    } else {
      layout_.header = *n;
    }
  } else if (SameName(key, "key") || SameName(key, "deleted") || SameName(key, "uploads") ||
             SameName(key, "downloads")) {
    // The name is kept unchecked, since its field may come later. The line set with it is what
    // tells Resolve that the setting was given.
    Named& named = SameName(key, "key")       ? key_
                   : SameName(key, "deleted") ? deleted_
                   : SameName(key, "uploads") ? uploads_
                                              : downloads_;
    named = {std::string(value), line};
  } else if (SameName(key, "list")) {
    // Gathered aside first, so a list with an empty column leaves list_ as it was.
    std::vector<Named> columns;
    for (std::string_view name : SplitCommas(value)) {
      if (name.empty()) {
        Error(line, "list names the record list's columns: Name, City, ...");
        return;
      }
      columns.push_back({std::string(name), line});
    }
    list_ = std::move(columns);
  } else {
    Error(line, "unknown setting \"" + std::string(key) + "\"");
  }
}

// The first mistake ends the check, and the field is stored only when every check has passed.
void LayoutParser::AddField(std::string_view value, int line) {
  std::vector<std::string_view> parts = SplitCommas(value);
  if (parts.size() < 3 || parts.size() > 4 || parts[0].empty()) {
    Error(line, "a field is: name, type, offset, size");
    return;
  }
  Field f;
  f.name = std::string(parts[0]);
  std::string_view type = parts[1];
  std::optional<std::size_t> bit;
  // "flag:3" gives type "flag" and bit 3; a colon after any other type is refused. A plain "flag"
  // gets bit 0 further down.
  if (std::size_t colon = type.find(':'); colon != std::string_view::npos) {
    bit = ParseSize(type.substr(colon + 1));
    type = Trim(type.substr(0, colon));
    if (!SameName(type, "flag") || !bit || *bit > 7) {
      Error(line, "a flag is flag:N with N the bit from 0 to 7");
      return;
    }
  }
  auto t = fields::TypeFromName(type);
  if (!t) {
    Error(line, "unknown type \"" + std::string(parts[1]) +
                    "\" (string, text, byte, bool, int16, uint16, int32, uint32, real, single, "
                    "double, date, time, flag:N)");
    return;
  }
  f.type = *t;
  f.bit = static_cast<int>(bit.value_or(0));
  auto offset = ParseSize(parts[2]);
  // With the offset below 65536 and the size at most 65536, offset + size cannot overflow in
  // Overlap, Bytes or Finish.
  if (!offset || *offset >= kMaxRecordSize) {
    Error(line,
          "offset of " + f.name + " must be a whole number, not \"" + std::string(parts[2]) + "\"");
    return;
  }
  f.offset = *offset;
  const std::size_t fixed = fields::FixedSize(f.type);
  if (parts.size() == 4) {
    auto size = ParseSize(parts[3]);
    if (!size || *size == 0 || *size > kMaxRecordSize) {
      Error(line, "size of " + f.name + " must be a whole number of bytes, not \"" +
                      std::string(parts[3]) + "\"");
      return;
    }
    // A size may be written for a type of fixed size, but must then be that size.
    if (fixed != 0 && *size != fixed) {
      Error(line, "a " + std::string(fields::TypeName(f.type)) + " takes " + std::to_string(fixed) +
                      " byte" + (fixed > 1 ? "s" : "") + ", not " + std::to_string(*size));
      return;
    }
    f.size = *size;
  } else if (fixed == 0) {
    Error(line, "the " + std::string(fields::TypeName(f.type)) + " " + f.name +
                    " needs its size in bytes");
    return;
  } else {
    f.size = fixed;
  }
  // One length byte counts to 255, hence 1 + 255 = 256 bytes at most; below 2 there is no room for
  // a character.
  if (f.type == FieldType::kShortString && (f.size < 2 || f.size > 256)) {
    Error(line, "a string takes 2 to 256 bytes (its length byte and up to 255 characters)");
    return;
  }
  // Comparing with each stored field keeps names unique and bytes disjoint, so the first match in
  // Resolve is the only one.
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    const Field& other = layout_.fields[i];
    if (SameName(other.name, f.name)) {
      Error(line,
            "field " + f.name + " is already given on line " + std::to_string(field_lines_[i]));
      return;
    }
    if (Overlap(other, f)) {
      Error(line, "field " + f.name + " (" + Bytes(f) + ") overlaps field " + other.name + " (" +
                      Bytes(other) + ", line " + std::to_string(field_lines_[i]) + ")");
      return;
    }
  }
  // Both vectors grow together: field_lines_[i] is the line of layout_.fields[i], which the
  // messages rely on.
  layout_.fields.push_back(std::move(f));
  field_lines_.push_back(line);
}

int LayoutParser::Resolve(const Named& named, std::string_view setting) {
  if (named.line == 0) return -1;
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    if (SameName(layout_.fields[i].name, named.field)) return static_cast<int>(i);
  }
  Error(named.line, std::string(setting) + " names no field: \"" + named.field + "\"");
  return -1;
}

std::optional<Layout> LayoutParser::Finish() {
  if (layout_.file.empty()) Error(section_line_, "gives no file =");
  if (layout_.record_size == 0 && record_line_ == 0) {
    Error(section_line_, "gives no record = (bytes per record)");
  }
  // Without a good record size this is skipped, as every field would seem to end past the record.
  // A flag at offset 40 needs at least 41 bytes.
  if (layout_.record_size != 0) {
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
      const Field& f = layout_.fields[i];
      if (f.offset + f.size > layout_.record_size) {
        Error(field_lines_[i], "field " + f.name + " (" + Bytes(f) + ") ends past the record's " +
                                   std::to_string(layout_.record_size) + " bytes");
      }
    }
  }
  layout_.key = Resolve(key_, "key");
  layout_.deleted = Resolve(deleted_, "deleted");
  layout_.uploads = Resolve(uploads_, "uploads");
  layout_.downloads = Resolve(downloads_, "downloads");
  // Cleared so that a second call does not add the columns twice.
  layout_.list.clear();
  for (const Named& column : list_) {
    if (int index = Resolve(column, "list"); index >= 0) layout_.list.push_back(index);
  }
  for (auto [index, name] :
       {std::pair{layout_.uploads, "uploads"}, {layout_.downloads, "downloads"}}) {
    if (index >= 0 && !fields::IsNumeric(layout_.fields[static_cast<std::size_t>(index)].type)) {
      // The name is a plain char pointer; the string_view makes this compare characters, not
      // addresses.
      Error(name == std::string_view("uploads") ? uploads_.line : downloads_.line,
            std::string(name) + " must name a number field");
    }
  }
  if (!errors_.empty()) {
    // Mistakes found here were added after those of Add, whatever their lines. The stable sort
    // keeps those of one line in the order found.
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const LayoutError& a, const LayoutError& b) { return a.line < b.line; });
    return std::nullopt;
  }
  return layout_;
}

// With 256-byte records and a header of 128, record 3 starts at 3 * 256 + 128 = 896. The checked
// steps keep a huge index from wrapping round to a small offset that looks valid.
std::optional<uint64_t> RecordOffset(const Layout& layout, uint64_t index) {
  uint64_t bytes = 0;
  uint64_t offset = 0;
  if (__builtin_mul_overflow(index, static_cast<uint64_t>(layout.record_size), &bytes) ||
      __builtin_add_overflow(bytes, static_cast<uint64_t>(layout.header), &offset) ||
      offset > static_cast<uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  return offset;
}

std::string FormatError(std::string_view file_name, const LayoutError& error) {
  return std::string(file_name) + ":" + std::to_string(error.line) + ": " + error.what;
}

}  // namespace bwq::layout
