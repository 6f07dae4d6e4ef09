// The routines behind the entries of "BW Views" and "BW Logs", which their
// rows (shell/menu_tables.h) name.
#pragma once

#include "shell/menu_tables.h"

namespace bwq::shell::views {

// "BW Views": the routines the rows run, each with the layout of the
// entry's section (without one the notice that names it).
void EditRecords(const ViewEntry& entry);   // the record editor, in the entry's mode
void TarvexRatios(const ViewEntry& entry);  // the ratio pass over the users file
void PackUsers(const ViewEntry& entry);     // drops the records marked deleted

// "BW Logs": the routines the rows run, each for the entry's file.
void DisplayLog(const LogEntry& entry);  // in the log window
void PrintLog(const LogEntry& entry);    // to the printer channel

}  // namespace bwq::shell::views
