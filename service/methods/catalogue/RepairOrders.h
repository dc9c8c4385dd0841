#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The ERP's repair orders.
extern const DataMethod kGetSituacionOrdReparacion;    // count and total of a period by stage
extern const DataMethod kGetEstadosOrdenesReparacion;  // the states an order may be in
extern const DataMethod kGetOrdenesReparacion;         // the orders of a period, or their jobs

}  // namespace ovisto
