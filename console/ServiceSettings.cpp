/*
 * Moves the configuration dialog's service settings between a ServiceSettings value and the CONFIG
 * rows. Reading falls back to the struct's own defaults and opens the stored password through the
 * protection. Writing turns booleans into "TRUE" or "FALSE" and seals the password, then checks
 * every value's length before one WriteAll call.
 */
#include "console/ServiceSettings.h"

#include <stdexcept>
#include <vector>

#include "console/PasswordProtection.h"
#include "shared/systemdb/ConfigStore.h"

namespace ovisto::console {

namespace {

std::string Boolean(bool value) {
  return value ? "TRUE" : "FALSE";
}

}  // namespace

ServiceSettings ReadServiceSettings(TConfigStore& config, const TPasswordProtection& protection) {
  // A default-constructed struct supplies the fallbacks, so the defaults live only in the header's
  // initializers.
  const ServiceSettings defaults;
  ServiceSettings settings;
  settings.puerto = ReadServerPuerto(config);
  settings.https = config.ReadBoolean(kConfigServerHttps, defaults.https);
  settings.maxMem = config.ReadInteger(kConfigServerMaxMem, defaults.maxMem);
  settings.noIpHabilitado = config.ReadBoolean(kConfigNoIpHabilitado, defaults.noIpHabilitado);
  settings.noIpHost = config.ReadString(kConfigNoIpHost, "");
  settings.noIpUser = config.ReadString(kConfigNoIpUser, "");
  settings.noIpPass = protection.Reveal(config.ReadString(kConfigNoIpPass, ""));
  settings.debug = ReadServerDebug(config);
  return settings;
}

void WriteServiceSettings(TConfigStore& config, const TPasswordProtection& protection,
                          const ServiceSettings& settings) {
  std::vector<ConfigEntry> entries = {
      {std::string(kConfigServerPuerto), std::to_string(settings.puerto)},
      {std::string(kConfigServerHttps), Boolean(settings.https)},
      {std::string(kConfigServerMaxMem), std::to_string(settings.maxMem)},
      {std::string(kConfigNoIpHabilitado), Boolean(settings.noIpHabilitado)},
      {std::string(kConfigNoIpHost), settings.noIpHost},
      {std::string(kConfigNoIpUser), settings.noIpUser},
  };
  // An empty optional leaves the password row out of the batch, so the stored value stays
  // untouched.
  if (settings.noIpPass)
    entries.push_back({std::string(kConfigNoIpPass), protection.Protect(*settings.noIpPass)});
  entries.push_back({std::string(kConfigServerDebug), Boolean(settings.debug)});
  // Every length is checked before anything is written. A 501-character host, for example, throws
  // here and no row changes.
  for (const ConfigEntry& entry : entries) {
    if (entry.value.size() > kMaxConfigValue)
      throw std::invalid_argument("El valor de " + entry.path + " es demasiado largo.");
  }
  config.WriteAll(entries);
}

}  // namespace ovisto::console
