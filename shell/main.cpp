#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/settings.h"
#include "platform/start_steps.h"
#include "platform/terminal/terminal.h"
#include "platform/usage.h"
#include "shell/settings_sections.h"
#include "shell/shell_state.h"

namespace {

constexpr const char* kUsage =
    "Usage: bwquen35 [/e]\n"
    "       bwquen35 --help | --version\n"
    "\n"
    "The Brinwold Assistant Sysop's shell: menus that start the board and its\n"
    "companion programs and the sysop's own, views of the board's data files and\n"
    "logs, and DOS-style utilities. Start it in the board's directory.\n"
    "\n"
    "  /e         a 43- or 50-line screen when the terminal has the lines (the\n"
    "             layout stays in the top 25 rows); any other argument leaves the\n"
    "             screen as found\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Files, in the current directory: BWQuen.Mnu (the sysop's programs) and\n"
    "BWQuen.CFG (the board's directories); when one is missing, quenmenu or\n"
    "quencfg is run to make it. BWQuen.ini, optional: settings ([drives], [logs],\n"
    "[printer], [terminal], and [users], [fileareas] and the other layouts of\n"
    "the board's data files for \"BW Views\"; see the manual).\n"
    "\n"
    "Environment:\n"
    "  BWQ_DRIVES      DOS drive letters on host directories, e.g. 'C=/srv/bbs'\n"
    "  BWQ_DOS_RUNNER  a program that starts DOS executables and DOS batch files\n"
    "                  (bwq-dosbox runs them in DOSBox)\n"
    "  SHELL           the command interpreter when there is no Command.Com\n"
    "  NO_COLOR        when set, the monochrome screen\n"
    "  NO_MOUSE        when set, mouse reporting is off everywhere (else clicks and\n"
    "                  the wheel act in the menus, lists, file picker and viewer)\n"
    "  TERM            the terminal type (at least 80 columns and 24 lines)\n"
    "\n"
    "Run as root (or with CAP_SYS_TIME), \"Set System Date\" and \"Set System Time\"\n"
    "set the host's clock.\n"
    "\n"
    "The manual: man bwquen35\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto code = bwq::AnswerHelpOrVersion(argc, argv, "bwquen35", kUsage)) return *code;
  bwq::StartStepDone("the constructors, the arguments");
  // Nothing else moves the shell's current directory until it waits for a key.
  bwq::dos::KeepCurrentDirectory(true);
  bwq::settings::RegisterSectionsLater(bwq::shell::RegisterSettingsSections);
  if (int rc = bwq::settings::LoadOrReport(); rc != 0) return rc;
  bwq::StartStepDone("BWQuen.ini looked for and read");
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return bwq::RunOnTerminal(argc, argv, [&] { bwq::shell::RunShell(args); });
}
