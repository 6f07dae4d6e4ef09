// The two menus that start other programs while the shell waits: the
// bulletin board's programs ("Run BW Prgs") and the sysop's own fifteen
// ("Run Your Prgs").
#pragma once

#include <string>
#include <string_view>

namespace bwq::shell {

// The file that RunBbsProgram runs and its command tail.
extern std::string ProgramToRun;
extern std::string ProgramTail;

// " <<< Press Any key To Continue >>> ", the pause after a user program.
extern const std::string_view kPressAnyKeyLine;

// Runs ProgramToRun with ProgramTail in Config.BbsPath.
void RunBbsProgram();
// Runs the program of item SelectedItem of BWQuen.Mnu, read afresh.
void RunUserProgram();
// The pause after a user program, on the shell's screen: the line at the
// console cursor in the window's text colours, then one key press.
void WaitForKey();

// "Command.Com" from the current directory or along "Path"; on a host
// without one, the host's command interpreter; empty when there is neither.
std::string FindCommandProcessor();

}  // namespace bwq::shell
