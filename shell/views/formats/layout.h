// The layout of a bulletin-board data file, as the sysop describes it in a
// section of the settings file:
//
//   [users]
//   file = USERS.BBS            ; found in the entry's directory
//   record = 256                ; bytes per record
//   header = 0                  ; bytes before the first record (optional)
//   key = Name                  ; the field the record list shows and locates by
//   deleted = Deleted           ; users only: the mark of a deleted record
//   uploads = Uploads           ; users only: the counts of the ratio pass
//   downloads = Downloads
//   list = Name, City, Last Call ; the columns of the record list (optional)
//   field = Name, string, 0, 36 ; name, type, offset, size in bytes
//   field = Deleted, flag:0, 40 ; bit 0 of byte 40
//
// The parser takes the section's settings one at a time as key, value and
// line, so it plugs into any reader of the settings file. Its messages do
// not name the section; the reader puts "[users] " before them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/views/formats/fields.h"

namespace bwq::layout {

struct Layout {
  std::string section;
  std::string file;  // DOS name
  std::size_t record_size = 0;
  std::size_t header = 0;
  std::vector<fields::Field> fields;
  // Indexes into fields; -1 when not given.
  int key = -1;
  int deleted = -1;
  int uploads = -1;
  int downloads = -1;
  // The columns of the record list, by index into fields; empty: the key
  // and those of the fields after it that fit in what is left, one too wide
  // passed over for the later ones.
  std::vector<int> list;

  const fields::Field* Get(int index) const {
    return index >= 0 ? &fields[static_cast<std::size_t>(index)] : nullptr;
  }
  // The key field; the first field when none is named.
  const fields::Field* KeyField() const { return Get(key >= 0 ? key : (fields.empty() ? -1 : 0)); }
};

struct LayoutError {
  int line = 0;
  std::string what;
};

// The largest record a layout may describe, and the largest header.
constexpr std::size_t kMaxRecordSize = 65536;
constexpr std::size_t kMaxHeader = std::size_t{1} << 30;

// The byte offset of record index in a file of that layout, in checked
// unsigned 64-bit terms: nothing when it lies past what a file can hold
// (2^63 - 1 bytes).
std::optional<uint64_t> RecordOffset(const Layout& layout, uint64_t index);

class LayoutParser {
 public:
  LayoutParser(std::string section, int section_line);
  // One setting of the section. A wrong one is kept as an error.
  void Add(std::string_view key, std::string_view value, int line);
  // Checks the whole section once it has ended: the layout, or nothing when
  // any setting was wrong (Errors says which, in line order).
  std::optional<Layout> Finish();
  const std::vector<LayoutError>& Errors() const { return errors_; }

 private:
  struct Named {
    std::string field;
    int line = 0;
  };
  void Error(int line, std::string what);
  void AddField(std::string_view value, int line);
  int Resolve(const Named& named, std::string_view setting);

  // The line of a setting that may be given once; false (and the mistake
  // kept) when it was given before.
  bool Once(std::string_view key, int line);

  Layout layout_;
  int section_line_;
  int record_line_ = 0;
  std::vector<std::pair<std::string, int>> given_;  // settings given once, and their lines
  std::vector<int> field_lines_;
  Named key_, deleted_, uploads_, downloads_;
  std::vector<Named> list_;
  std::vector<LayoutError> errors_;
};

// "BWQuen.ini:12: what is wrong".
std::string FormatError(std::string_view file_name, const LayoutError& error);

}  // namespace bwq::layout
