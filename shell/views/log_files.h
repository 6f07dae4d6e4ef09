// Which file each "BW Logs" entry shows or prints: its row's default file
// in the entry's directory, or the one the settings file's [logs] names
// under the row's key (or under the key of the entry it falls back to).
//
// A name is a DOS name (code page 437, matched without regard to case),
// relative to the entry's directory unless it has a drive or a root.
#pragma once

#include <string>
#include <string_view>

#include "shell/menu_tables.h"

namespace bwq::shell::views {

// Registers the section [logs] with the settings file: one key for each
// row of LogsEntries.
void RegisterLogSettings();
// The DOS name of the entry's file.
std::string LogFileName(const LogEntry& entry);
// Makes name the entry's file from now on, in the settings file too; gives
// "" or why it could not be saved (the choice then holds for this run).
std::string RememberLogFile(const LogEntry& entry, std::string_view dos_name);

}  // namespace bwq::shell::views
