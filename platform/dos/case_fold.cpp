/*
 * Compares and searches text by folding both sides byte by byte through the UpperCase table, so a
 * match always has the same length as what was sought.
 */
#include "platform/dos/case_fold.h"

namespace bwq::dos {

std::string UpperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCase(c);
  return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  }
  return true;
}

bool EndsIgnoringCase(std::string_view text, std::string_view ending) {
  // The length test must come first, or the subtraction would wrap around.
  return text.size() >= ending.size() &&
         SameIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

std::size_t FindIgnoringCase(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return std::string_view::npos;
  // The bound includes the last place where the needle still fits.
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (SameIgnoringCase(hay.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

}  // namespace bwq::dos
