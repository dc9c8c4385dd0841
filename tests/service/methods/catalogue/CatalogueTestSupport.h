#pragma once
// Helpers of the catalogue area's method tests: a request made of a base request with some keys
// changed or added.

#include <string>
#include <vector>

#include "tests/service/methods/MethodsFixture.h"

namespace ovisto::testing {

inline Json WithChanges(Json request, const Json& changes) {
  for (auto it = changes.begin(); it != changes.end(); ++it) request[it.key()] = it.value();
  return request;
}

}  // namespace ovisto::testing
