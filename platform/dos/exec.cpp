// Placeholder until the program launcher lands.
#include "platform/dos/exec.h"

namespace bwq::dos {

int Exec(std::string_view, std::string_view) { return -1; }
std::string OwnExecutableDir() { return {}; }

}  // namespace bwq::dos
