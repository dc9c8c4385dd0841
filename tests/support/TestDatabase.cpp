#include "tests/support/TestDatabase.h"

#include <cstdlib>

#include "platform/fb/Database.h"
#include "platform/fb/Script.h"

namespace ovisto::testing {

fb::ConnectionSettings LocalServerSettings() {
  fb::ConnectionSettings settings;
  if (const char* password = std::getenv("OVISTO_DB_PASSWORD"); password != nullptr && *password != '\0') {
    settings.password = password;
  }
  return settings;
}

std::string LocalServerPath(const TempDbFolder& folder, const std::string& name) {
  return std::string(kLocalServerHost) + ":" + folder.file(name);
}

std::string CreateTestDatabase(const TempDbFolder& folder, const std::string& name, std::string_view script) {
  const auto path = LocalServerPath(folder, name);
  auto database = fb::Database::Create(path, LocalServerSettings());
  fb::RunScript(database, script);
  return path;
}

}  // namespace ovisto::testing
