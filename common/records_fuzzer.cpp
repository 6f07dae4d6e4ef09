// Arbitrary record images: every field reads within its own bytes and never
// longer than its capacity, and writing back what was read changes nothing
// in an image whose length bytes are in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/records.h"

namespace {

// The setter runs on r itself, so later fields are checked on an image that earlier ones have
// already been written back into.
template <class Record, class Get, class Set>
void CheckField(Record& r, std::size_t offset, std::size_t capacity, Get get, Set set) {
  std::string text = (r.*get)();
  if (text.size() > capacity) std::abort();
  if (std::memcmp(text.data(), r.bytes.data() + offset + 1, text.size()) != 0) std::abort();
  Record before = r;
  (r.*set)(text);
  // Only an in-range length byte must survive unchanged. In a field of 30, a length byte of 200
  // reads as 30 characters, so writing them back may change that byte.
  if (before.bytes[offset] <= capacity && before.bytes != r.bytes) std::abort();
  if ((r.*get)() != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using bwq::ConfigRecord;
  using bwq::MenuItemRecord;
  if (size >= MenuItemRecord::kSize) {
    MenuItemRecord m;
    std::memcpy(m.bytes.data(), data, MenuItemRecord::kSize);
    using M = MenuItemRecord;
    CheckField(m, M::kDisplayName, 30, &M::DisplayName, &M::SetDisplayName);
    CheckField(m, M::kFilePath, 30, &M::FilePath, &M::SetFilePath);
    CheckField(m, M::kFileName, 30, &M::FileName, &M::SetFileName);
    CheckField(m, M::kParameters, 30, &M::Parameters, &M::SetParameters);
    // The Parameters field ends at byte 123, directly before this flag. Comparing with the input
    // rather than with m shows that no text setter above spilled over into it.
    if (m.PauseAfter() != (data[M::kPauseAfter] != 0)) std::abort();
    // MakeInactive gets a copy, so that m still holds the Reserved bytes to compare with
    // afterwards.
    MenuItemRecord inactive = m;
    bwq::MakeInactive(inactive);
    if (inactive.DisplayName() != "Item Inactive" || !inactive.FileName().empty() ||
        inactive.PauseAfter() || inactive.BatchStart()) {
      std::abort();
    }
    if (std::memcmp(inactive.bytes.data() + M::kReserved, m.bytes.data() + M::kReserved,
                    M::kReservedSize) != 0) {
      std::abort();
    }
  }
  if (size >= ConfigRecord::kSize) {
    ConfigRecord c;
    // The image comes from the end of the input, while the menu item came from its start. From 375
    // bytes on (147 + 228) the two share no byte.
    std::memcpy(c.bytes.data(), data + size - ConfigRecord::kSize, ConfigRecord::kSize);
    using C = ConfigRecord;
    CheckField(c, C::kMessagePath, 25, &C::MessagePath, &C::SetMessagePath);
    CheckField(c, C::kWorkPath, 25, &C::WorkPath, &C::SetWorkPath);
    CheckField(c, C::kExternalPath, 25, &C::ExternalPath, &C::SetExternalPath);
    CheckField(c, C::kBbsPath, 25, &C::BbsPath, &C::SetBbsPath);
    CheckField(c, C::kSysopName, 30, &C::SysopName, &C::SetSysopName);
    CheckField(c, C::kMenuPath, 30, &C::MenuPath, &C::SetMenuPath);
    CheckField(c, C::kDisplayPath, 30, &C::DisplayPath, &C::SetDisplayPath);
  }
  return 0;
}
