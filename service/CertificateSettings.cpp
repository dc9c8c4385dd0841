/*
 * Builds the certificate settings from three environment variables, each falling back to a
 * built-in value when unset or empty. Trailing '/' characters are then stripped from the host URL,
 * so callers can append "/" plus a file name.
 */
#include "service/CertificateSettings.h"

#include <cstdlib>

namespace ovisto {

namespace {

constexpr const char* kDefaultCertificatePassKey = "pem.417.cert.box";
constexpr const char* kDefaultCertificateHost = "https://certs.corvane.es";

// An unset variable and one set to the empty string both give the fallback, so the environment
// cannot clear a setting that has a non-empty default.
std::string EnvironmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? value : fallback;
}

}  // namespace

CertificateSettings CertificateSettingsFromEnvironment() {
    CertificateSettings settings;
    settings.passKey = EnvironmentOr("OVISTO_CERT_PASSKEY", kDefaultCertificatePassKey);
    settings.hostUrl = EnvironmentOr("OVISTO_CERT_HOST", kDefaultCertificateHost);
    while (!settings.hostUrl.empty() && settings.hostUrl.back() == '/') settings.hostUrl.pop_back();
    settings.hostCaFile = EnvironmentOr("OVISTO_CERT_HOST_CAFILE", "");
    return settings;
}

}  // namespace ovisto
