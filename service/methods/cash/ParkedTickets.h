#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The table service still open: parked tickets, their stock lines and the salons' occupancy.
extern const DataMethod kGetTicketsAparcados;  // per salon, or one by one for a salon, for the
                                               // tickets without salon or holding an article
extern const DataMethod kGetLineasAparcadas;   // lines that move stock with their factor; paged
extern const DataMethod kGetOcupacion;         // seats, covers and amounts per salon

}  // namespace ovisto
