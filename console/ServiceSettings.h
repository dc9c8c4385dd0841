#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovisto {
class TConfigStore;
}

namespace ovisto::console {

class TPasswordProtection;

// CONFIG keys of the configuration dialog, besides "Server\Puerto" and "Server\Debug"
// (shared/systemdb/ConfigStore.h).
inline constexpr std::string_view kConfigServerHttps = "Server\\HTTPS";
inline constexpr std::string_view kConfigServerMaxMem = "Server\\MaxMem";
inline constexpr std::string_view kConfigNoIpHabilitado = "NoIp\\Habilitado";
inline constexpr std::string_view kConfigNoIpHost = "NoIp\\Host";
inline constexpr std::string_view kConfigNoIpUser = "NoIp\\User";
inline constexpr std::string_view kConfigNoIpPass = "NoIp\\Pass";

// The longest value a CONFIG row holds.
inline constexpr std::size_t kMaxConfigValue = 500;

// The service's settings as the configuration dialog shows them; each field starts at the
// value a missing row reads as.
struct ServiceSettings {
  std::int32_t puerto = 8086;
  bool https = true;
  std::int32_t maxMem = 2000;
  bool noIpHabilitado = false;
  std::string noIpHost;
  std::string noIpUser;
  // The No-IP password in the clear. Read: nothing when the stored value cannot be opened
  // (another account's key, a damaged value). Written: nothing keeps the stored value.
  std::optional<std::string> noIpPass = std::string();
  bool debug = false;
};

// Reads every setting (a missing row, or a store that is not open, gives the default).
ServiceSettings ReadServiceSettings(TConfigStore& config, const TPasswordProtection& protection);

// Writes every setting in one transaction, the password sealed (also one that was stored in
// the older uuencoded form). Throws
// std::invalid_argument naming the setting when a value is longer than a CONFIG row holds
// (nothing is written), fb::DbError when the database refuses (nothing is written),
// std::logic_error while the store is not open, and std::runtime_error when the password
// cannot be sealed.
void WriteServiceSettings(TConfigStore& config, const TPasswordProtection& protection,
                          const ServiceSettings& settings);

}  // namespace ovisto::console
