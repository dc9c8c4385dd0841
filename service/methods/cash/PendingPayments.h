#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The open items of the receivables and payables portfolio of a period.
extern const DataMethod kGetCobrosPendientes;  // open receivables per customer, or of one
                                               // customer item by item; paged and counted
extern const DataMethod kGetCartera;           // open receivables and payables item by item

}  // namespace ovisto
