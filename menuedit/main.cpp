#include "menuedit/menu_editor.h"
#include "platform/settings.h"
#include "platform/terminal/terminal.h"
#include "platform/usage.h"
#include "screen/editor_usage.h"

namespace {

constexpr const char* kWhatItDoes =
    "Usage: quenmenu\n"
    "       quenmenu --help | --version\n"
    "\n"
    "Edits BWQuen.Mnu in the current directory: the fifteen programs that the\n"
    "bwquen35 shell offers under \"Run Your Prgs\" (display name, path, file name,\n"
    "parameters and two flags each). Makes the file with its default entries when\n"
    "there is none; every change is written at once. Other arguments are ignored.\n"
    "\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto code = bwq::AnswerHelpOrVersion(argc, argv, "quenmenu",
                                           bwq::editor::EditorUsage(kWhatItDoes, "quenmenu")))
    return *code;
  // Only [drives] matters here ([terminal] is checked, but there are no
  // menus to take the mouse); the shell checks the other sections.
  if (int rc = bwq::settings::LoadOrReport({.unknown_sections_are_errors = false}); rc != 0)
    return rc;
  return bwq::RunOnTerminal(argc, argv, bwq::menuedit::RunMenuEditor);
}
