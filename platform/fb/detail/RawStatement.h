#pragma once

#include <string_view>

#include "platform/fb/detail/Handles.h"

namespace ovisto::fb::detail {

// Prepares and runs one statement exactly as written (no :NAME parameters, no result rows
// read) and returns its isc_info_sql_stmt_* type.
int ExecuteRaw(TransactionHandle& transaction, std::string_view sql);

}  // namespace ovisto::fb::detail
