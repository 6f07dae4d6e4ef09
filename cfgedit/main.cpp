#include "cfgedit/config_editor.h"
#include "platform/settings.h"
#include "platform/terminal/terminal.h"
#include "platform/usage.h"

namespace {

constexpr const char* kUsage =
    "Usage: quencfg\n"
    "       quencfg --help | --version\n"
    "\n"
    "Edits BWQuen.CFG in the current directory: the bwquen35 shell's own\n"
    "directory, the board's directories and the sysop's name. Makes the file with\n"
    "its default values when there is none; every change is written at once.\n"
    "Other arguments are ignored.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Environment:\n"
    "  BWQ_DRIVES  DOS drive letters on host directories, e.g. 'C=/srv/bbs'\n"
    "              (else [drives] of BWQuen.ini in the current directory)\n"
    "  NO_COLOR    when set, the monochrome screen\n"
    "  TERM        the terminal type (at least 80 columns and 25 lines)\n"
    "\n"
    "The manual: man quencfg\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto code = bwq::AnswerHelpOrVersion(argc, argv, "quencfg", kUsage)) return *code;
  // Only [drives] matters here ([terminal] is checked, but there are no
  // menus to take the mouse); the shell checks the other sections.
  if (int rc = bwq::settings::LoadOrReport({.unknown_sections_are_errors = false}); rc != 0)
    return rc;
  return bwq::RunOnTerminal(argc, argv, bwq::cfgedit::RunConfigEditor);
}
