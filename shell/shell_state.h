// The shell's global state, alive for the whole run, and the routines the
// main loop calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "platform/dos/files.h"
#include "screen/kit.h"

namespace bwq::shell {

extern dos::RecordFile MenuFile;    // "Bwquen.Mnu", open until shutdown
extern dos::RecordFile ConfigFile;  // "BWQuen.CFG", open until shutdown
extern MenuItemRecord ItemBuffer;   // the record last read from MenuFile
extern ConfigRecord Config;         // read once at start-up
extern int16_t RecordCounter;       // position for reads of MenuFile
extern int16_t SelectedItem;        // the item a runner carries out

extern MenuDef MainBarDef;
extern MenuDef ViewsDef;
extern MenuDef BbsProgramsDef;
extern MenuDef UserProgramsDef;
extern MenuDef LogsDef;
extern MenuDef DosUtilitiesDef;
extern uint8_t DisabledAttr;
extern bool MainLoopDone;

// Changes of directory that end the shell on failure with the run-time
// error report and the DOS error number as exit code.
void ChangeDirOrDie(std::string_view dos_path);
void ChangeToMenuPath();  // ChangeDirOrDie(Config.MenuPath())
// Moves MenuFile to position RecordCounter and reads it into ItemBuffer;
// fatal on failure.
void ReadItemOrDie();

// Fills the six menus (from MenuFile for the sysop's programs).
void BuildMenus();

// The five sub-menu routines of the main bar.
void ViewsMenu();
void BbsProgramsMenu();
void UserProgramsMenu();
void LogsMenu();
void DosUtilitiesMenu();

// The whole shell: start-up, main loop, farewell, shut-down. args are the
// command-line arguments after the program name. Ends by Halt/RunError or
// returns normally (exit code 0).
void RunShell(const std::vector<std::string>& args);

}  // namespace bwq::shell
