#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace ovisto::testing {

// A self-signed RSA certificate with its key, valid from yesterday to now + daysLeft days
// (negative: already expired), for CN and subjectAltName IP 127.0.0.1.
class TestCertificate {
 public:
  explicit TestCertificate(int daysLeft, const std::string& commonName = "ovisto.test");
  ~TestCertificate();
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  std::string CertificatePem() const;
  std::string KeyPem() const;                               // unencrypted
  std::string KeyPkcs12(const std::string& passKey) const;  // DER PKCS#12, key only
  std::string KeyEncryptedPem(const std::string& passKey) const;

  void WriteCertificate(const std::filesystem::path& file) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

void WriteFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace ovisto::testing
