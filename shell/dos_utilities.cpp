// Placeholder until this menu lands.
#include "shell/shell_state.h"

namespace bwq::shell {

void DosUtilitiesMenu() {}

}  // namespace bwq::shell
