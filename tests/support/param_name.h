// Names for the cases of a parameterized test: the case's number and its
// text with every character that a test name may not hold as '_'.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace bwq::testing {

inline std::string ParamName(std::size_t index, std::string_view text) {
  std::string name = std::to_string(index);
  if (!text.empty()) name += '_';
  for (char ch : text) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

}  // namespace bwq::testing
