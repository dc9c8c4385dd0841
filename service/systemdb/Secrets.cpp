#include "service/systemdb/Secrets.h"

namespace ovisto {

std::string SeedPassword() {
  return SettingFromEnvironment(kSeedPasswordVariable, kDefaultSeedPassword);
}

}  // namespace ovisto
