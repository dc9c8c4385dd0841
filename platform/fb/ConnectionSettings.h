#pragma once

#include <chrono>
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
  // How long attaching may wait for the server, the TCP connection and the server's first
  // answer (isc_dpb_connect_timeout); zero: the client library's own (up to minutes).
  std::chrono::seconds connectTimeout{0};
};

}  // namespace ovisto::fb
