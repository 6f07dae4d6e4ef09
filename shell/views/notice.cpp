#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "shell/views/entries.h"

namespace bwq::shell::views {

void NotInThisVersion(std::string_view entry, std::string_view missing) {
  const std::vector<std::string_view> lines = {
      entry, {}, missing, {}, "<<< Press Any Key To Continue >>>"};
  crt::TextWindow w = crt::GetWindow();
  int first_row = std::max(1, (w.Height() - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int row = first_row + static_cast<int>(i);
    if (lines[i].empty() || row > w.Height()) continue;
    // One column short of the window, so that the console never wraps or
    // scrolls the window at its last cell.
    std::string_view text =
        lines[i].substr(0, static_cast<std::size_t>(std::max(0, w.Width() - 1)));
    crt::GotoXY((w.Width() - static_cast<int>(text.size())) / 2 + 1, row);
    crt::Write(text);
  }
  if (crt::ReadKey() == 0) crt::ReadKey();
}

}  // namespace bwq::shell::views
