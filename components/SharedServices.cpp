#include "components/SharedServices.h"

#include "shared/VistaPaths.h"

namespace ovisto::components {

std::string ProductDataFolder() {
  const TVistaPaths& paths = TVistaPaths::GetInstance();
  const std::string common = paths.GetCommonAppDataPath();
  return common.empty() ? std::string() : common + paths.GetSubPath();
}

std::string CommonAppDataFolder() {
  return TVistaPaths::GetInstance().GetCommonAppDataPath();
}

}  // namespace ovisto::components
