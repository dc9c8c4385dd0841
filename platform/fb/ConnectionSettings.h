#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ovisto::fb {

// The administrator password every connection uses unless configured otherwise.
// It is a setting: never log or show it.
inline constexpr std::string_view kDefaultAdminPassword = "quolbrine";

struct ConnectionSettings {
  std::string user = "SYSDBA";
  std::string password = std::string(kDefaultAdminPassword);
  // Character set of the connection (lc_ctype): WIN1252, UTF8 or NONE.
  std::string charset = "WIN1252";
  std::optional<std::string> role;
};

}  // namespace ovisto::fb
