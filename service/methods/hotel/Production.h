#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// What the hotel produced in a period: stay prices, supplements and expenses day by day, and
// their totals invoiced and not invoiced with the invoiced lines that belong to no reservation.
extern const DataMethod kGetDatosProduccionHospex;    // one line per day and charge
extern const DataMethod kGetResumenProduccionHospex;  // one object with the period's totals

}  // namespace ovisto
