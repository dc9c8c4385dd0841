#pragma once

#include <functional>
#include <string_view>

namespace ovisto {

// Where the system-database code writes its log records: level (0 error, 1 warning,
// 2 information, 3 success, 5 debug), user, origin, text. The data module passes its WriteLog.
using LogFunction = std::function<void(int level, std::string_view user, std::string_view origin,
                                   std::string_view text)>;

}  // namespace ovisto
