// A board directory with a small users file and its layout, for the tests
// of the data-file views.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/records.h"
#include "platform/host.h"
#include "shell/views/formats/fields.h"
#include "shell/views/formats/layout.h"
#include "tests/support/dos_test_dir.h"

namespace bwq::testing {

// The layout of section that settings (key, value, one a line) describe.
inline layout::Layout ParsedLayout(
    const std::string& section, const std::vector<std::pair<std::string, std::string>>& settings) {
  layout::LayoutParser p(section, 1);
  int line = 2;
  for (const auto& [k, v] : settings) p.Add(k, v, line++);
  auto layout = p.Finish();
  if (!layout) throw std::runtime_error(section + " layout");
  return *layout;
}

// 48-byte user records after a 16-byte header:
//   0  Name      string, 31 bytes     31  Uploads   uint16
//   33 Downloads uint16               35  Flags: Deleted bit 0, Sysop bit 1
//   36 Last Call date                 38  Balance   real
//   44 Reserved  4 bytes, never written by the editor
inline layout::Layout UsersLayout() {
  return ParsedLayout("users", {
                                   {"file", "USERS.BBS"},
                                   {"record", "48"},
                                   {"header", "16"},
                                   {"key", "Name"},
                                   {"deleted", "Deleted"},
                                   {"uploads", "Uploads"},
                                   {"downloads", "Downloads"},
                                   {"field", "Name, string, 0, 31"},
                                   {"field", "Uploads, uint16, 31"},
                                   {"field", "Downloads, uint16, 33"},
                                   {"field", "Deleted, flag:0, 35"},
                                   {"field", "Sysop, flag:1, 35"},
                                   {"field", "Last Call, date, 36"},
                                   {"field", "Balance, real, 38"},
                               });
}

struct User {
  std::string name;
  uint16_t uploads = 0;
  uint16_t downloads = 0;
  bool deleted = false;
};

// One record: the fields set, every other byte a filler that shows whether
// anything wrote over it.
inline std::string UserRecord(const User& u, uint8_t filler = 0xEE) {
  std::string r(48, static_cast<char>(filler));
  auto* b = reinterpret_cast<uint8_t*>(r.data());
  SetShortString(b, 0, 30, u.name);
  b[31] = static_cast<uint8_t>(u.uploads);
  b[32] = static_cast<uint8_t>(u.uploads >> 8);
  b[33] = static_cast<uint8_t>(u.downloads);
  b[34] = static_cast<uint8_t>(u.downloads >> 8);
  b[35] = static_cast<uint8_t>(0xF0 | (u.deleted ? 1 : 0));
  return r;
}

inline std::string UsersFile(const std::vector<User>& users) {
  std::string bytes = "USERS HEADER 16.";
  for (const User& u : users) bytes += UserRecord(u);
  return bytes;
}

inline const std::vector<User>& FiveUsers() {
  static const std::vector<User> users = {
      {"Ann Archer", 10, 20}, {"Bob Baker", 1, 9, true}, {"Cy Carver", 0, 7},
      {"Dee Dyer", 5, 5},     {"Eve Ember", 2, 30},
  };
  return users;
}

}  // namespace bwq::testing
