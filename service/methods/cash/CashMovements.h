#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// Money put into or taken out of a till outside sales, per group or one by one.
extern const DataMethod kGetMovimientosCajaGrupo;    // cash-ins and cash-outs per till, series,
                                                     // shift or concept of a period
extern const DataMethod kGetMovimientosCajaDetalle;  // the movements of one of those groups

}  // namespace ovisto
