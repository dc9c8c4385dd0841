/*
 * Builds the certificate settings through SettingFromEnvironment, with built-in defaults for the
 * pass key and host and an empty CA file by default. Trailing '/' characters are stripped from the
 * host URL, so callers can append "/" plus a file name.
 */
#include "service/certificates/CertificateSettings.h"

#include "service/systemdb/Secrets.h"

namespace ovisto {

namespace {

constexpr const char* kDefaultCertificatePassKey = "pem.417.cert.box";
constexpr const char* kDefaultCertificateHost = "https://certs.corvane.es";

}  // namespace

CertificateSettings CertificateSettingsFromEnvironment() {
  CertificateSettings settings;
  settings.passKey = SettingFromEnvironment("OVISTO_CERT_PASSKEY", kDefaultCertificatePassKey);
  settings.hostUrl = SettingFromEnvironment("OVISTO_CERT_HOST", kDefaultCertificateHost);
  while (!settings.hostUrl.empty() && settings.hostUrl.back() == '/') settings.hostUrl.pop_back();
  settings.hostCaFile = SettingFromEnvironment("OVISTO_CERT_HOST_CAFILE", "");
  return settings;
}

}  // namespace ovisto
