#include "screen/pause.h"

#include "platform/console.h"

namespace bwq {

void WaitForKeyPress() {
  if (crt::ReadKey() == 0) crt::ReadKey();
}

}  // namespace bwq
