// The environment as DOS programs see it.
#pragma once

#include <string>
#include <string_view>

namespace bwq::dos {

int EnvCount();
// String number i (1-based) as "NAME=value"; empty outside 1..EnvCount().
std::string EnvStr(int i);
// The value of the variable named name, matched without regard to case;
// empty when it is absent.
std::string GetEnv(std::string_view name);
// Looks for name in the current directory, then in each directory of
// dir_list (separated by the host's ':' or DOS's ';'): gives name unchanged
// when found in the current directory, directory + separator + name when
// found in the list, or an empty string.
std::string FSearch(std::string_view name, std::string_view dir_list);

}  // namespace bwq::dos
