/*
 * Reads and writes length-prefixed strings at given offsets in record bytes, and fills menu item
 * and configuration records with their starting values. Both string functions hold to the capacity
 * the caller gives, so a field does not run into the next.
 */
#include "common/records.h"

#include <algorithm>
#include <cstring>

namespace bwq {

std::string GetShortString(const uint8_t* bytes, std::size_t offset, std::size_t capacity) {
  // A damaged length byte must not make the field read into its neighbour.
  std::size_t length = std::min<std::size_t>(bytes[offset], capacity);
  return std::string(reinterpret_cast<const char*>(bytes + offset + 1), length);
}

void SetShortString(uint8_t* bytes, std::size_t offset, std::size_t capacity,
                    std::string_view text) {
  // Longer text is cut without notice: 40 characters into a capacity of 35 store 35. Bytes after
  // the new text keep what they held. capacity may be at most 255, the most a length byte can
  // count.
  std::size_t length = std::min(text.size(), capacity);
  bytes[offset] = static_cast<uint8_t>(length);
  if (length > 0) std::memcpy(bytes + offset + 1, text.data(), length);
}

MenuItemRecord DefaultMenuItem() {
  MenuItemRecord item;
  item.SetDisplayName(" PcTools 6.0");
  item.SetFilePath("c:\\pctools");
  item.SetFileName("pcshell.exe");
  item.SetParameters("  ");
  item.SetPauseAfter(false);
  item.SetBatchStart(false);
  return item;
}

void MakeInactive(MenuItemRecord& item) {
  item.SetDisplayName("Item Inactive");
  item.SetFilePath("");
  item.SetFileName("");
  item.SetParameters("");
  item.SetPauseAfter(false);
  item.SetBatchStart(false);
}

ConfigRecord DefaultConfig() {
  ConfigRecord config;
  config.SetMessagePath("c:\\bw\\message");
  config.SetWorkPath("c:\\bw\\work");
  config.SetExternalPath("c:\\bw\\external");
  config.SetBbsPath("c:\\bw");
  config.SetSysopName("Joe Smith");
  config.SetMenuPath("c:\\bw");
  config.SetDisplayPath("c:\\bw\\display");
  return config;
}

}  // namespace bwq
