#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// One sale document with its lines: a delivery note, a parked ticket, a repair order, a closed
// ticket or an invoice.
extern const DataMethod kGetDocumentoVenta;

}  // namespace ovisto
