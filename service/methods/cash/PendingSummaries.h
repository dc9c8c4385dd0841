#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// Dashboard figures of the unsettled due items, overdue and not yet due by the database's date.
extern const DataMethod kGetCobrosPendientesResumen;  // collections and point-of-sale collections
extern const DataMethod kGetPagosPendientesResumen;   // payments

}  // namespace ovisto
