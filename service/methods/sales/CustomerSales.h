#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// Sales of a period by customer and discount, per customer or document by document.
extern const DataMethod kGetDocumentosLineasDto;  // a customer's documents with a discounted line
extern const DataMethod kGetVentasClientes;  // per customer, or one customer's documents; paged
extern const DataMethod kGetDescuentosCabeceraClientes;  // the same from the header discount alone

}  // namespace ovisto
