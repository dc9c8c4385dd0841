#pragma once
// A condition that holds when either of two holds, beside Not and AllOf (StatementText.h). It
// reads what both read and names the values of both for their branches.

#include <utility>

#include "service/frame/StatementText.h"

namespace ovisto {

inline OptionTest AnyOf(OptionTest first, OptionTest second) {
  return Not(AllOf(Not(std::move(first)), Not(std::move(second))));
}

}  // namespace ovisto
