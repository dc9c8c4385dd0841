#pragma once

#include <string>

namespace ovisto {

// Where the service's certificate comes from and how its key file is opened.
struct CertificateSettings {
  std::string passKey;  // opens ovisto.pfx; never logged
  std::string
      hostUrl;  // certificate host serving /ovisto.cer and /ovisto.pfx, without a trailing '/'
  std::string hostCaFile;  // CA bundle trusted for the host; empty = the system's
};

// OVISTO_CERT_PASSKEY, OVISTO_CERT_HOST and OVISTO_CERT_HOST_CAFILE, each falling back to
// the built-in default.
CertificateSettings CertificateSettingsFromEnvironment();

}  // namespace ovisto
