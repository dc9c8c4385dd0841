#pragma once

#include <memory>
#include <string>

#include <ibase.h>

#include "platform/fb/detail/Charset.h"

namespace ovisto::fb::detail {

// Shared by a Database and what was opened on it, so that moving the owner object keeps
// their handles valid; a closed owner leaves handle 0, which the server refuses cleanly.
struct DatabaseHandle {
  isc_db_handle handle = 0;
  Charset charset = Charset::Win1252;
  std::string connectionString;
};

struct TransactionHandle {
  isc_tr_handle handle = 0;
  std::shared_ptr<DatabaseHandle> database;
};

}  // namespace ovisto::fb::detail
