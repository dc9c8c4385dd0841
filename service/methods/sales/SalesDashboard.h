#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The figures of a dashboard, on the answer object itself.
extern const DataMethod kGetUltimoDiaVentas;  // the last day with closed sales up to now
extern const DataMethod kGetSituacionGlobal;  // sales of a period; purchases, notes, orders, quotes

}  // namespace ovisto
