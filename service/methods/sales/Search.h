#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// Customers and articles found by a piece of text, and the record of one customer.
extern const DataMethod kGetBuscar;   // customers or articles whose code or names hold the text
extern const DataMethod kGetCliente;  // one customer by code, as an array of at most one object

}  // namespace ovisto
