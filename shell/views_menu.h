// "BW Views" and "BW Logs": the two menus that lead to the bulletin board's
// own data files and logs, and the table of entry routines behind them.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace bwq::shell {

using EntryRoutine = std::function<void()>;

// The routines the two menus call, item 1 first. Each is called with the
// window that the menu prepared on top of the kit's stack (its inside just
// cleared), the clock off and the current directory set for it, and must
// leave the window stack as it found it. Tests may put their own in.
extern std::array<EntryRoutine, 10> ViewsEntries;
extern std::array<EntryRoutine, 12> LogsEntries;
// Puts the built-in routines back into both tables.
void ResetEntryRoutines();

// The top and bottom frame texts of the log window; an empty hint writes
// nothing on the bottom frame line.
extern std::string LogTitle;
extern std::string LogHint;

// Opens the full-screen log window with LogTitle and LogHint and calls the
// logs entry routine of SelectedItem; back in Config.MenuPath afterwards.
void RunLogEntry();

}  // namespace bwq::shell
