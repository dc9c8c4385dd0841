#pragma once

#include <string>

namespace ovisto::console {

// The outside services the console talks to, from its settings (the environment):
//   OVISTO_PUBLIC_IP_URL   what-is-my-IP service, asked with "?format=json", answers {"ip":...}
//                          (default https://api.ipify.org)
//   OVISTO_NOIP_URL        the No-IP dynamic-DNS update host; the request goes to its path
//                          "/nic/update" (default https://dynupdate.no-ip.com)
//   OVISTO_OUTSIDE_CAFILE  an extra CA bundle trusted for both (default none: the system's)
// Both addresses must be https; a trailing '/' is dropped.
struct OutsideServices {
  std::string publicAddressUrl = "https://api.ipify.org";
  std::string noIpUrl = "https://dynupdate.no-ip.com";
  std::string caFile;
};

OutsideServices OutsideServicesFromEnvironment();

}  // namespace ovisto::console
