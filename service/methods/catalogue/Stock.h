#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The stock of the articles that keep stock.
extern const DataMethod kGetStock;        // per article in one warehouse or totalled; paged
extern const DataMethod kGetStockMinimo;  // articles below their minimum, lowest stock first

}  // namespace ovisto
