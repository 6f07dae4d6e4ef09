// "BW Views" and "BW Logs": the two menus that lead to the bulletin board's
// own data files and logs. Their tables (ViewsEntries, LogsEntries) are in
// shell/menu_tables.h.
#pragma once

#include <string>

#include "shell/menu_tables.h"

namespace bwq::shell {

// The top and bottom frame texts of the log window; an empty hint writes
// nothing on the bottom frame line.
extern std::string LogTitle;
extern std::string LogHint;

// Opens the full-screen log window with LogTitle and LogHint and calls the
// logs entry routine of SelectedItem; back in Config.MenuPath afterwards.
void RunLogEntry();

}  // namespace bwq::shell
