/*
 * Holds the layouts in memory by section name, compared exactly; SetLayout replaces one in place
 * or appends it.
 */
#include "shell/views/layouts.h"

#include <deque>

namespace bwq::shell::views {
namespace {

// A deque, since push_back leaves its elements where they are and FindLayout's pointers stay good.
std::deque<layout::Layout>& Layouts() {
  static std::deque<layout::Layout> layouts;
  return layouts;
}

}  // namespace

const layout::Layout* FindLayout(std::string_view section) {
  for (const layout::Layout& l : Layouts()) {
    if (l.section == section) return &l;
  }
  return nullptr;
}

void SetLayout(layout::Layout layout) {
  for (layout::Layout& l : Layouts()) {
    if (l.section == layout.section) {
      l = std::move(layout);
      return;
    }
  }
  Layouts().push_back(std::move(layout));
}

void ClearLayouts() {
  Layouts().clear();
}

}  // namespace bwq::shell::views
