#include "shell/framed_windows.h"

namespace bwq::shell {

void InitFramedWindows() {}

}  // namespace bwq::shell
