#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ovisto::testing {

// The keys of an answer object in the order the service wrote them.
inline std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

}  // namespace ovisto::testing
