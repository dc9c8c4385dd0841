#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// Sales, purchases and delivery notes of a period, per calendar unit or note by note.
extern const DataMethod kGetVentasFechas;        // sales per unit of the closing date; paged
extern const DataMethod kGetComprasFechas;       // invoiced purchases per unit; paged
extern const DataMethod kGetAlbaranesAgrupados;  // outgoing notes not yet invoiced, per unit; paged
extern const DataMethod kGetAlbaranesDetalle;    // the same notes one by one

}  // namespace ovisto
