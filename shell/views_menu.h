// "BW Views" and "BW Logs": the two menus that lead to the bulletin board's
// own data files and logs. Each entry is one row of ViewsEntries or
// LogsEntries (shell/menu_tables.h), which holds every fact about it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/menu_tables.h"

namespace bwq::shell {

// The top and bottom frame texts of the log window; an empty hint writes
// nothing on the bottom frame line.
extern std::string LogTitle;
extern std::string LogHint;

// The layout sections that the rows of ViewsEntries name, each once, in
// item order: the sections of the settings file that the views read.
std::vector<std::string_view> LayoutSections();

// Opens the full-screen log window with LogTitle and LogHint and calls the
// logs entry routine of SelectedItem; back in Config.MenuPath afterwards.
void RunLogEntry();

}  // namespace bwq::shell
