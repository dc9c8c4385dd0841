#pragma once

#include <string>
#include <vector>

#include "service/frame/DataMethod.h"

namespace ovisto {

// The card of one article: header, tariffs, last entry and exit, last and average prices, stock
// per warehouse and breakdown, pack contents.
extern const DataMethod kGetArticulo;

// The "descripcion" of a stock breakdown from the property names and the value descriptions as
// the database lists them (joined by ","): "<name> <value>; " per value, the first two pairs in
// descending order of their names. A value without a name at its place gets an empty name.
std::string BreakdownDescription(const std::string& names, const std::string& values);

}  // namespace ovisto
