/*
 * Reads settings from the environment, an unset or empty variable falling back to the built-in
 * default, and builds the administrator's connection settings from them.
 */
#include "shared/systemdb/AdminConnection.h"

#include <cstdlib>

namespace ovisto {

std::string SettingFromEnvironment(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

fb::ConnectionSettings AdminConnectionSettings() {
  fb::ConnectionSettings settings;
  settings.password = SettingFromEnvironment(kDbPasswordVariable, fb::kDefaultAdminPassword);
  return settings;
}

}  // namespace ovisto
