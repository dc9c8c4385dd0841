#pragma once
// Server-side TLS set-up: certificate and private-key files turned into an
// SSL context that accepts TLS 1.2 (ECDHE with AEAD ciphers) and TLS 1.3 only.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/ssl/context.hpp>

namespace ovisto::dsrest {

struct TlsSettings {
  std::filesystem::path
      certificateFile;            // PEM, the server certificate (optionally followed by its chain)
  std::filesystem::path keyFile;  // PEM (plain or encrypted) or PKCS#12 (.pfx / .p12)
  std::string passKey;            // pass key of an encrypted PEM key or of a PKCS#12 file
};

// One entry of the OpenSSL error queue, as numbers (ERR_GET_LIB / ERR_GET_REASON).
struct OpenSslReason {
  int library = 0;
  int reason = 0;
  unsigned long code = 0;  // the packed error code
};

enum class TlsErrorKind {
  CertificateFileMissing,
  KeyFileMissing,
  WrongPassKey,
  KeyCertificateMismatch,
  CertificateUnreadable,  // the certificate file exists but holds no usable certificate
  Other,
};

const char* ToString(TlsErrorKind kind);

// Failure to build the TLS context. The message names the file and the step; it
// never holds the pass key. Callers classify by Kind() or Reasons(), not by text.
class TlsError : public std::runtime_error {
 public:
  TlsError(TlsErrorKind kind, std::filesystem::path file, const std::string& message,
           std::vector<OpenSslReason> reasons);

  TlsErrorKind Kind() const noexcept { return kind_; }
  const std::filesystem::path& File() const noexcept { return file_; }
  const std::vector<OpenSslReason>& Reasons() const noexcept { return reasons_; }

 private:
  TlsErrorKind kind_;
  std::filesystem::path file_;
  std::vector<OpenSslReason> reasons_;
};

// The TLS 1.2 cipher suites the server accepts, most preferred first: ECDHE key exchange with
// AEAD ciphers only.
inline constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// Builds the server context from the settings; throws TlsError.
boost::asio::ssl::context MakeServerTlsContext(const TlsSettings& settings);

}  // namespace ovisto::dsrest
