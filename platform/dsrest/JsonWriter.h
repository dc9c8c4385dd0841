#pragma once
// The JSON text of every body the REST layer writes, as the clients expect it:
// compact, keys in the order the value holds them, ASCII only (every character
// beyond ASCII as \uXXXX, UTF-16 surrogate pairs above U+FFFF, malformed UTF-8 as
// \ufffd), floating-point numbers as rtl::JsonNumberText writes them (0.1 + 0.2 -> 0.3,
// 12.0 -> 12, 1E20, NaN and infinities -> null), integers in decimal. Binary values
// are written as null.

#include <string>

#include <nlohmann/json.hpp>

namespace ovisto::dsrest {

std::string WriteJson(const nlohmann::ordered_json& value);
std::string WriteJson(const nlohmann::json& value);

}  // namespace ovisto::dsrest
