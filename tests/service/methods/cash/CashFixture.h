#pragma once

#include <string>
#include <vector>

#include "tests/service/methods/MethodsFixture.h"

namespace ovisto::testing {

// The methods fixture with what the cash methods' tests share.
class CashFixture : public MethodsFixture {
 protected:
  // GET of a method that takes no request parameter, in the logged-on session.
  Json CallWithoutRequest(const std::string& method);
  // Whether the SQL dump folder holds `fileName`.
  bool Dumped(const std::string& fileName) const;
};

// Today plus `days`, as a request date ("dd-mm-yyyy").
std::string Day(int days);

// The objects of `rows` ordered by the text of `key` (for rows whose order the database leaves
// open).
Json SortedBy(Json rows, const std::string& key);

}  // namespace ovisto::testing
