/*
 * Reads the outside-service settings from the environment, each defaulting to the value a fresh
 * OutsideServices holds. Both service addresses lose trailing slashes so that a path such as
 * "/nic/update" can be appended, and the CA file is kept as read.
 */
#include "console/OutsideServices.h"

#include "shared/systemdb/AdminConnection.h"

namespace ovisto::console {

namespace {

std::string WithoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

OutsideServices OutsideServicesFromEnvironment() {
  const OutsideServices defaults;
  OutsideServices services;
  services.publicAddressUrl = WithoutTrailingSlash(
      SettingFromEnvironment("OVISTO_PUBLIC_IP_URL", defaults.publicAddressUrl));
  services.noIpUrl =
      WithoutTrailingSlash(SettingFromEnvironment("OVISTO_NOIP_URL", defaults.noIpUrl));
  services.caFile = SettingFromEnvironment("OVISTO_OUTSIDE_CAFILE", defaults.caFile);
  return services;
}

}  // namespace ovisto::console
