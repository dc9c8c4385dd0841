#pragma once

#include <nlohmann/json.hpp>

namespace ovisto {

// Answers keep their keys in the order they were added; the REST layer writes them
// (dsrest::WriteJson: ASCII only, floats as FloatToStr prints them).
using Answer = nlohmann::ordered_json;

}  // namespace ovisto
