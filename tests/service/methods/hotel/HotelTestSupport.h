#pragma once
// Small readers of hotel answers shared by the hotel method tests.

#include <string>
#include <vector>

#include "tests/service/methods/MethodsFixture.h"

namespace ovisto::testing::hotel {

using testing::Keys;

// One key of every row of "DATA", as text ("?" where a row lacks it).
inline std::vector<std::string> Column(const Json& answer, const std::string& key) {
  std::vector<std::string> values;
  for (const Json& row : answer.value("DATA", Json::array())) {
    const Json value = row.value(key, Json("?"));
    values.push_back(value.is_string() ? value.get<std::string>() : value.dump());
  }
  return values;
}

// The request `options` with the keys of `defaults` it does not hold.
inline Json WithDefaults(Json options, const Json& defaults) {
  for (auto it = defaults.begin(); it != defaults.end(); ++it) {
    if (!options.contains(it.key())) options[it.key()] = it.value();
  }
  return options;
}

// Numbers compared to the cent, everything else exactly; the keys in the same order.
inline void ExpectRow(const Json& row, const Json& expected) {
  SCOPED_TRACE(row.dump());
  ASSERT_EQ(Keys(row), Keys(expected));
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    if (it->is_number_float()) {
      EXPECT_NEAR(row[it.key()].get<double>(), it->get<double>(), 0.005) << it.key();
    } else {
      EXPECT_EQ(row[it.key()], *it) << it.key();
    }
  }
}

// A request that a method refuses, and the message it answers.
struct Refusal {
  std::string method;
  Json request;
  std::string message;
};

// The answer holds "TIMEST" and "ERROR" only, "ERROR" with `message`.
inline void ExpectRefused(const Json& answer, const std::string& message) {
  ASSERT_EQ(Keys(answer), (std::vector<std::string>{"TIMEST", "ERROR"})) << answer.dump();
  EXPECT_EQ(answer["ERROR"], message);
}

}  // namespace ovisto::testing::hotel
