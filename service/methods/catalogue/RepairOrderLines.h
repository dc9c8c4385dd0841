#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The lines of the repair orders' jobs in a period: materials, labour, machines and other
// process items, by order and line number.
extern const DataMethod kGetLineasOrdenesReparacion;

}  // namespace ovisto
