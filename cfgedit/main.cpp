#include "cfgedit/config_editor.h"
#include "platform/settings.h"
#include "platform/terminal/terminal.h"
#include "platform/usage.h"
#include "screen/editor_usage.h"

namespace {

constexpr const char* kWhatItDoes =
    "Usage: quencfg\n"
    "       quencfg --help | --version\n"
    "\n"
    "Edits BWQuen.CFG in the current directory: the bwquen35 shell's own\n"
    "directory, the board's directories and the sysop's name. Makes the file with\n"
    "its default values when there is none; every change is written at once.\n"
    "Other arguments are ignored.\n"
    "\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto code = bwq::AnswerHelpOrVersion(argc, argv, "quencfg",
                                           bwq::editor::EditorUsage(kWhatItDoes, "quencfg")))
    return *code;
  // Only [drives] matters here ([terminal] is checked, but there are no
  // menus to take the mouse); the shell checks the other sections.
  if (int rc = bwq::settings::LoadOrReport({.unknown_sections_are_errors = false}); rc != 0)
    return rc;
  return bwq::RunOnTerminal(argc, argv, bwq::cfgedit::RunConfigEditor);
}
