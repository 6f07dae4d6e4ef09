// The records of the two data files, BWQuen.Mnu and BWQuen.CFG, byte for byte.
//
// A record is kept as its raw bytes and read and written whole, so reading a
// record and writing it back changes only the fields that were set: the tails
// of short strings and the Reserved bytes stay as they were read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bwq {

// A short string of capacity n at offset in bytes: a length byte, then the
// text. A length byte above the capacity reads as the capacity (the field
// never reads past its own bytes). Setting keeps the first n characters and
// leaves the bytes after the new text as they were.
std::string GetShortString(const uint8_t* bytes, std::size_t offset, std::size_t capacity);
void SetShortString(uint8_t* bytes, std::size_t offset, std::size_t capacity,
                    std::string_view text);

// A boolean byte: written 0/1, any non-zero value reads as true.
inline bool GetBool(const uint8_t* bytes, std::size_t offset) {
  return bytes[offset] != 0;
}
inline void SetBool(uint8_t* bytes, std::size_t offset, bool value) {
  bytes[offset] = value ? 1 : 0;
}

struct MenuItemRecord {
  static constexpr std::size_t kSize = 147;
  static constexpr std::size_t kTextCapacity = 30;
  // Offsets of the fields.
  static constexpr std::size_t kDisplayName = 0;
  static constexpr std::size_t kFilePath = 31;
  static constexpr std::size_t kFileName = 62;
  static constexpr std::size_t kParameters = 93;
  static constexpr std::size_t kPauseAfter = 124;
  static constexpr std::size_t kBatchStart = 125;
  static constexpr std::size_t kReserved = 126;
  static constexpr std::size_t kReservedSize = 21;

  std::array<uint8_t, kSize> bytes{};

  std::string DisplayName() const { return GetShortString(bytes.data(), kDisplayName, 30); }
  std::string FilePath() const { return GetShortString(bytes.data(), kFilePath, 30); }
  std::string FileName() const { return GetShortString(bytes.data(), kFileName, 30); }
  std::string Parameters() const { return GetShortString(bytes.data(), kParameters, 30); }
  bool PauseAfter() const { return GetBool(bytes.data(), kPauseAfter); }
  bool BatchStart() const { return GetBool(bytes.data(), kBatchStart); }

  void SetDisplayName(std::string_view s) { SetShortString(bytes.data(), kDisplayName, 30, s); }
  void SetFilePath(std::string_view s) { SetShortString(bytes.data(), kFilePath, 30, s); }
  void SetFileName(std::string_view s) { SetShortString(bytes.data(), kFileName, 30, s); }
  void SetParameters(std::string_view s) { SetShortString(bytes.data(), kParameters, 30, s); }
  void SetPauseAfter(bool b) { SetBool(bytes.data(), kPauseAfter, b); }
  void SetBatchStart(bool b) { SetBool(bytes.data(), kBatchStart, b); }
};

struct ConfigRecord {
  static constexpr std::size_t kSize = 228;
  static constexpr std::size_t kMessagePath = 0;    // capacity 25
  static constexpr std::size_t kWorkPath = 26;      // capacity 25
  static constexpr std::size_t kExternalPath = 52;  // capacity 25
  static constexpr std::size_t kBbsPath = 78;       // capacity 25
  static constexpr std::size_t kSysopName = 104;    // capacity 30
  static constexpr std::size_t kMenuPath = 135;     // capacity 30
  static constexpr std::size_t kDisplayPath = 166;  // capacity 30
  static constexpr std::size_t kReserved = 197;
  static constexpr std::size_t kReservedSize = 31;

  std::array<uint8_t, kSize> bytes{};

  std::string MessagePath() const { return GetShortString(bytes.data(), kMessagePath, 25); }
  std::string WorkPath() const { return GetShortString(bytes.data(), kWorkPath, 25); }
  std::string ExternalPath() const { return GetShortString(bytes.data(), kExternalPath, 25); }
  std::string BbsPath() const { return GetShortString(bytes.data(), kBbsPath, 25); }
  std::string SysopName() const { return GetShortString(bytes.data(), kSysopName, 30); }
  std::string MenuPath() const { return GetShortString(bytes.data(), kMenuPath, 30); }
  std::string DisplayPath() const { return GetShortString(bytes.data(), kDisplayPath, 30); }

  void SetMessagePath(std::string_view s) { SetShortString(bytes.data(), kMessagePath, 25, s); }
  void SetWorkPath(std::string_view s) { SetShortString(bytes.data(), kWorkPath, 25, s); }
  void SetExternalPath(std::string_view s) { SetShortString(bytes.data(), kExternalPath, 25, s); }
  void SetBbsPath(std::string_view s) { SetShortString(bytes.data(), kBbsPath, 25, s); }
  void SetSysopName(std::string_view s) { SetShortString(bytes.data(), kSysopName, 30, s); }
  void SetMenuPath(std::string_view s) { SetShortString(bytes.data(), kMenuPath, 30, s); }
  void SetDisplayPath(std::string_view s) { SetShortString(bytes.data(), kDisplayPath, 30, s); }
};

// The default entry that the menu editor writes 15 times into a new file
// (" PcTools 6.0", "c:\pctools", "pcshell.exe", two blanks, both flags false;
// Reserved and tails zero).
MenuItemRecord DefaultMenuItem();
// Overwrites the entry in place as inactive: "Item Inactive", the other three
// texts empty, both flags false; everything else as it was.
void MakeInactive(MenuItemRecord& item);
// The one record that the configuration editor writes into a new file.
ConfigRecord DefaultConfig();

}  // namespace bwq
