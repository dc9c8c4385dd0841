#pragma once

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace ovisto {

// Why a certificate file cannot be read.
enum class CertificateProblem {
  CertificateMissing,
  CertificateUnreadable,  // not a PEM or DER X.509 certificate
};

class CertificateError : public std::runtime_error {
 public:
  CertificateError(CertificateProblem problem, const std::string& message)
      : std::runtime_error(message), problem_(problem) {}
  CertificateProblem Problem() const { return problem_; }

 private:
  CertificateProblem problem_;
};

struct CertificateInfo {
  std::string commonName;   // subject CN, empty when it has none
  std::time_t validTo = 0;  // end of validity (notAfter)
};

// Loads a PEM or DER certificate. Throws CertificateError (missing / unreadable).
CertificateInfo LoadCertificateInfo(const std::filesystem::path& certificateFile);

// The key file as unencrypted PEM (PKCS#8), for a TLS layer that only reads PEM files.
// Throws CertificateError.
std::string PrivateKeyPem(const std::filesystem::path& keyFile, const std::string& passKey);

// Local calendar day of a point in time, as a day count (orders by day; today's is
// LocalDayNumber(std::time(nullptr))).
long LocalDayNumber(std::time_t when);

enum class CertificateExpiry { Valid, RenewSoon, Expired };

// Expired: valid-to falls on a day before today. RenewSoon: it falls before the day
// `marginDays` after today. Days are local calendar days.
CertificateExpiry JudgeCertificateExpiry(std::time_t validTo, std::time_t now, int marginDays);

// "dd/mm/yyyy hh:nn:ss" in local time.
std::string LocalTimeText(std::time_t when);

}  // namespace ovisto
