#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// Sales of a period by till, series, shift, employee, table locator or salon, and the documents
// of one such group.
extern const DataMethod kGetVentasAgrupadas;  // the groups of the kind GR; paged
extern const DataMethod kGetDocumentosVenta;  // the documents of the group ID of the kind GR; paged

}  // namespace ovisto
