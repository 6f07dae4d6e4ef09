// The routines behind the entries of "BW Views" and "BW Logs", which their
// rows (shell/menu_tables.h) name.
#pragma once

#include <string_view>

#include "shell/menu_tables.h"

namespace bwq::shell::views {

// "BW Views".
void ViewChgUsers();
void FileAreas();
void Conferences();
void NodeData();
void SystemData();
void Events();
void TarvexRatios();
void UsersPointers();
void PackUsers();
void MessageInfo();

// "BW Logs": the routines the rows run, each for the entry's file.
void DisplayLog(const LogEntry& entry);  // in the log window
void PrintLog(const LogEntry& entry);    // to the printer channel

}  // namespace bwq::shell::views
