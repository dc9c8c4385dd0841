#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The tills and the close-out of one till.
extern const DataMethod kGetCajas;        // the tills, ascending by number
extern const DataMethod kGetControlCaja;  // the 27 cash-control totals of one till, day and shift

}  // namespace ovisto
