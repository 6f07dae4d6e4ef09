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
  return text.size() >= ending.size() &&
         SameIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

std::size_t FindIgnoringCase(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (SameIgnoringCase(hay.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

std::size_t FindUpperCased(std::string_view hay, std::string_view upper_needle) {
  if (upper_needle.empty()) return 0;
  if (upper_needle.size() > hay.size()) return std::string_view::npos;
  const char first = upper_needle[0];
  const std::size_t last = hay.size() - upper_needle.size();
  for (std::size_t i = 0; i <= last; ++i) {
    if (UpperCase(hay[i]) != first) continue;
    std::size_t j = 1;
    while (j < upper_needle.size() && UpperCase(hay[i + j]) == upper_needle[j]) ++j;
    if (j == upper_needle.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace bwq::dos
