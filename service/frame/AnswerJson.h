#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ovisto {

// Answers keep their keys in the order they were added.
using Answer = nlohmann::ordered_json;

// The JSON text of an answer as the clients expect it: compact, ASCII only (every character
// beyond ASCII written as \uXXXX, UTF-16 surrogate pairs above U+FFFF, malformed UTF-8 as
// \ufffd), floating-point numbers as rtl::JsonNumberText writes them (0.1 + 0.2 -> 0.3,
// 12.0 -> 12, 1E20), integers in decimal. Binary values are written as null.
std::string WriteAnswerJson(const Answer& value);
std::string WriteAnswerJson(const nlohmann::json& value);

}  // namespace ovisto
