#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The ERP's own audit log (table LOG), newest first, filtered by period, time of day and kind
// of operation; paged.
extern const DataMethod kGetLog;

}  // namespace ovisto
