#include "service/systemdb/Secrets.h"

#include <cstdlib>

namespace ovisto {
namespace {

std::string FromEnvironment(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

}  // namespace

std::string SeedPassword() { return FromEnvironment(kSeedPasswordVariable, kDefaultSeedPassword); }

fb::ConnectionSettings AdminConnectionSettings() {
  fb::ConnectionSettings settings;
  settings.password = FromEnvironment(kDbPasswordVariable, fb::kDefaultAdminPassword);
  return settings;
}

}  // namespace ovisto
