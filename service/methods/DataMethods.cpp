/*
 * Joins the four area lists into one and finds a method by exact name in it.
 */
#include "service/methods/DataMethods.h"

namespace ovisto {

DataMethodList AllDataMethods() {
  DataMethodList all;
  for (const auto& area : {SalesMethods(), CashMethods(), CatalogueMethods(), HotelMethods()}) {
    all.insert(all.end(), area.begin(), area.end());
  }
  return all;
}

// Rebuilds the joined list on each call, and the first method with that name wins.
const DataMethod* FindDataMethod(std::string_view name) {
  for (const DataMethod* method : AllDataMethods()) {
    if (method->name == name) return method;
  }
  return nullptr;
}

}  // namespace ovisto
