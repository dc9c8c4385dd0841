#pragma once

// Lookup in name=value texts.

#include <string>
#include <string_view>
#include <vector>

namespace ovisto {

// The value of the first "name=value" line whose name matches (ignoring case); an empty text
// when no line has that name.
std::string ValueOf(const std::vector<std::string>& lines, std::string_view name);

}  // namespace ovisto
