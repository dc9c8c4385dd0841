#pragma once
// Reading the answers of the sales methods in their tests: the documents of a list, and requests
// over the first three days of March 2024, which hold the data set's sales.

#include <string>
#include <vector>

#include "tests/service/methods/MethodsFixture.h"

namespace ovisto::testing {

// "<tipo> <serie>/<numero>" of each row of "DATA".
inline std::vector<std::string> Documents(const Json& answer) {
  std::vector<std::string> documents;
  for (const Json& row : answer.value("DATA", Json::array())) {
    documents.push_back(row["tipo"].get<std::string>() + " " + row["serie"].dump() + "/" +
                        row["numero"].dump());
  }
  return documents;
}

// The options with FI 01-03-2024 and FF 03-03-2024 unless they name their own.
inline Json InMarch(Json options) {
  if (!options.contains("FI")) options["FI"] = "01-03-2024";
  if (!options.contains("FF")) options["FF"] = "03-03-2024";
  return options;
}

}  // namespace ovisto::testing
