#pragma once
// Checks of a data method's declaration, made when the service starts (and by the tests), so a
// typo in a declaration stops the service instead of failing a client's call later.

#include <string>
#include <vector>

#include "service/frame/AnswerParts.h"
#include "service/frame/DataMethod.h"

namespace ovisto {

// Throws std::logic_error, naming the method and the fault, when:
// - a statement, condition, parameter, computed key or log text reads a value that is neither
//   an option key nor a row value of the method, or an option key and a row value share a name;
// - a statement line writes a value into its text that is not a checked keyword;
// - a method has a Body beside a statement or answer parts;
// - the steps are out of order: a step twice, no session check, an answer that runs statements
//   without a connection before it, a counted query without the count step, more than one
//   counted query, a paged query without the key CT, leading keys that
//   run a statement.
void CheckDataMethod(const DataMethod& method);

// Everything the method's parts declare.
PartDescription DescribeMethod(const DataMethod& method);

}  // namespace ovisto
