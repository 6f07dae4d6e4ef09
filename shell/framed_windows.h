// The shell's second window layer (placeholder until it lands).
#pragma once

namespace bwq::shell {

void InitFramedWindows();

}  // namespace bwq::shell
