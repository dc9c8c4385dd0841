#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The catalogue's reference lists, code and name, ascending by code.
extern const DataMethod kGetAlmacenes;    // warehouses
extern const DataMethod kGetFamilias;     // families
extern const DataMethod kGetSubfamilias;  // subfamilies, of one family when "FA" names it
extern const DataMethod kGetMarcas;       // brands

}  // namespace ovisto
