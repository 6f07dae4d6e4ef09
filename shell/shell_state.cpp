/*
 * Holds the state the shell's menus and runners share, with helpers that change directory or read
 * a menu record and end the run on failure.
 */
#include "shell/shell_state.h"

#include "platform/dos/paths.h"
#include "platform/halt.h"

namespace bwq::shell {

dos::RecordFile MenuFile;
dos::RecordFile ConfigFile;
MenuItemRecord ItemBuffer;
ConfigRecord Config;
int16_t RecordCounter = 0;
int16_t SelectedItem = 0;

MenuDef MainBarDef;
MenuDef ViewsDef;
MenuDef BbsProgramsDef;
MenuDef UserProgramsDef;
MenuDef LogsDef;
MenuDef DosUtilitiesDef;
uint8_t DisabledAttr = 0;
bool MainLoopDone = false;

void ChangeDirOrDie(std::string_view dos_path) {
  // An empty path leaves the current directory as it is.
  if (dos_path.empty()) return;
  int err = dos::ChangeDir(dos_path);
  if (err != 0)
    RunError(err, "ChDir " + std::string(dos_path), dos::PathFailureHint(err, dos_path));
}

void ChangeToMenuPath() {
  ChangeDirOrDie(Config.MenuPath());
}

void ReadItemOrDie() {
  int err = MenuFile.Seek(RecordCounter);
  if (err == 0) err = MenuFile.ReadRecord(ItemBuffer);
  // Positions count from 0, the report from 1: RecordCounter 4 is told as record 5.
  if (err != 0) RunError(err, "Read Bwquen.Mnu record " + std::to_string(RecordCounter + 1));
}

}  // namespace bwq::shell
