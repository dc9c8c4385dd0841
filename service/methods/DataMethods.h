#pragma once
// Every published data method of TOvistoServerMethods, area by area. Each area's file lists its
// methods: a method is added by declaring it in its family's file and naming it in that list,
// where a method this build does not compute yet stands as an UnavailableMethod.

#include <vector>

#include "service/frame/DataMethod.h"

namespace ovisto {

using DataMethodList = std::vector<const DataMethod*>;

DataMethodList SalesMethods();      // sales/SalesMethods.cpp
DataMethodList CashMethods();       // cash/CashMethods.cpp
DataMethodList CatalogueMethods();  // catalogue/CatalogueMethods.cpp
DataMethodList HotelMethods();      // hotel/HotelMethods.cpp

// The four areas' lists, in that order.
DataMethodList AllDataMethods();

// The method of that exact name among AllDataMethods(); null when there is none.
const DataMethod* FindDataMethod(std::string_view name);

}  // namespace ovisto
