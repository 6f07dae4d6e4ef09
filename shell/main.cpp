#include <string>
#include <vector>

#include "platform/terminal/terminal.h"
#include "shell/shell_state.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return bwq::RunOnTerminal(argc, argv, [&] { bwq::shell::RunShell(args); });
}
