#pragma once
// Self-signed test certificates made with OpenSSL in a temporary folder: the
// certificate as PEM and its key as plain PEM, encrypted PEM and PKCS#12, plus
// the key of another pair for mismatch cases.

#include <filesystem>
#include <string>

namespace ovisto::testing {

struct TestCertificates {
  std::filesystem::path folder;
  std::filesystem::path certificate;   // server.cer (PEM)
  std::filesystem::path plainKey;      // server.key (PEM, not encrypted)
  std::filesystem::path encryptedKey;  // server-enc.key (PEM, AES-256 with passKey)
  std::filesystem::path pkcs12Key;     // server.pfx (PKCS#12 with passKey)
  std::filesystem::path otherKey;      // other.key: the key of a different pair (plain PEM)
  std::string passKey = "pem.417.cert.box";

  // Makes the files once per process and hands out the same folder afterwards.
  static const TestCertificates& Shared();
};

}  // namespace ovisto::testing
