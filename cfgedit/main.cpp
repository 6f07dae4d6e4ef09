#include "cfgedit/config_editor.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
  return bwq::RunOnTerminal(argc, argv, bwq::cfgedit::RunConfigEditor);
}
