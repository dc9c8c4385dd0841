#pragma once

#include <string_view>

#include <ibase.h>

#include "platform/fb/detail/Handles.h"

namespace ovisto::fb::detail {

// A statement handle that is freed whatever happens, a failed prepare included.
class StatementHandle {
 public:
  StatementHandle() = default;
  StatementHandle(const StatementHandle&) = delete;
  StatementHandle& operator=(const StatementHandle&) = delete;
  ~StatementHandle();
  isc_stmt_handle* Get() { return &handle_; }

 private:
  isc_stmt_handle handle_ = 0;
};

// The isc_info_sql_stmt_* type of a prepared statement, 0 when the server does not say.
// The info call's status is left in `status` for the caller to check.
int StatementType(ISC_STATUS* status, isc_stmt_handle* statement);

// Prepares and runs one statement exactly as written (no :NAME parameters, no result rows
// read) and returns its isc_info_sql_stmt_* type.
int ExecuteRaw(TransactionHandle& transaction, std::string_view sql);

}  // namespace ovisto::fb::detail
