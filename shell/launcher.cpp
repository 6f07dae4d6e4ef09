// Placeholder until this menu lands.
#include "shell/shell_state.h"

namespace bwq::shell {

void BbsProgramsMenu() {}
void UserProgramsMenu() {}

}  // namespace bwq::shell
