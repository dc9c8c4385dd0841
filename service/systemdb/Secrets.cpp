#include "service/systemdb/Secrets.h"

#include <cstdlib>

namespace ovisto {

std::string SeedPassword() {
  const char* value = std::getenv(kSeedPasswordVariable);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(kDefaultSeedPassword);
}

}  // namespace ovisto
