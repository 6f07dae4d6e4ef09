// The rows of "BW Views" and "BW Logs" in the tests: an entry's row by its
// menu text, its routine run with its row as the menus run it, and a
// fixture's guard for tests that put routines of their own in the tables.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/menu_tables.h"

namespace bwq::testing {

// The row of the entry whose menu text is label.
template <typename Rows>
auto& RowLabelled(Rows& rows, std::string_view label) {
  auto it = std::ranges::find_if(rows, [&](const auto& row) { return row.label == label; });
  if (it == std::ranges::end(rows)) throw std::invalid_argument("no entry " + std::string(label));
  return *it;
}
inline const shell::ViewEntry& ViewRow(std::string_view label) {
  return RowLabelled(shell::ViewsEntries, label);
}
inline const shell::LogEntry& LogRow(std::string_view label) {
  return RowLabelled(shell::LogsEntries, label);
}

// Calls the entry's routine with its row.
template <typename Entry>
void RunEntry(const Entry& entry) {
  entry.run(entry);
}

// Copies of the tables, put back when the guard goes: a fixture that
// changes a table holds one.
class EntryTablesRestored {
 public:
  EntryTablesRestored() = default;
  ~EntryTablesRestored() {
    std::ranges::copy(views_, shell::ViewsEntries.begin());
    std::ranges::copy(logs_, shell::LogsEntries.begin());
  }
  EntryTablesRestored(const EntryTablesRestored&) = delete;
  EntryTablesRestored& operator=(const EntryTablesRestored&) = delete;

 private:
  std::vector<shell::ViewEntry> views_{shell::ViewsEntries.begin(), shell::ViewsEntries.end()};
  std::vector<shell::LogEntry> logs_{shell::LogsEntries.begin(), shell::LogsEntries.end()};
};

}  // namespace bwq::testing
