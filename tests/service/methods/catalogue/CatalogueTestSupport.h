#pragma once
// Helpers of the catalogue area's method tests: the keys of an answer object in their order and
// a request made of a base request with some keys changed or added.

#include <string>
#include <vector>

#include "tests/service/methods/MethodsFixture.h"

namespace ovisto::testing {

inline std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

inline Json WithChanges(Json request, const Json& changes) {
  for (auto it = changes.begin(); it != changes.end(); ++it) request[it.key()] = it.value();
  return request;
}

}  // namespace ovisto::testing
