/*
 * Builds a server TLS context from a certificate file and a private-key file. It checks that both
 * files exist, restricts the protocol to TLS 1.2 and later with the kTls12Ciphers list, and loads
 * the certificate chain. It then reads the key as PEM or PKCS#12, depending on how the file
 * begins, and checks that key and certificate fit. Each failure throws TlsError carrying the
 * OpenSSL error queue as it stood at that moment, with a kind taken from those reason codes where
 * they tell it.
 */
#include "platform/dsrest/TlsContext.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/proverr.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace ovisto::dsrest {

namespace {

// Deleters let OpenSSL objects held in unique_ptr be freed on every path, including the throws
// from Fail.
struct BioFree {
  void operator()(BIO* p) const { BIO_free(p); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
  void operator()(X509* p) const { X509_free(p); }
};
struct Pkcs12Free {
  void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct X509StackFree {
  void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};

using BioPtr = std::unique_ptr<BIO, BioFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// ERR_get_error removes each entry it returns, so the queue is empty afterwards and a second call
// yields nothing.
std::vector<OpenSslReason> TakeErrorQueue() {
  std::vector<OpenSslReason> reasons;
  while (unsigned long code = ERR_get_error()) {
    reasons.push_back({ERR_GET_LIB(code), ERR_GET_REASON(code), code});
  }
  return reasons;
}

std::string Describe(const std::vector<OpenSslReason>& reasons) {
  std::string text;
  for (const auto& r : reasons) {
    char buffer[256];
    // Each entry becomes one readable line, cut to fit the 256-byte buffer; entries are joined
    // with "; ".
    ERR_error_string_n(r.code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text.empty() ? std::string("no OpenSSL error reported") : text;
}

bool HasReason(const std::vector<OpenSslReason>& reasons, int library, int reason) {
  return std::any_of(reasons.begin(), reasons.end(), [&](const OpenSslReason& r) {
    return r.library == library && r.reason == reason;
  });
}

bool IsWrongPassKey(const std::vector<OpenSslReason>& reasons) {
  // Any one of these library and reason pairs counts as a wrong pass key.
  return HasReason(reasons, ERR_LIB_PKCS12, PKCS12_R_MAC_VERIFY_FAILURE) ||
         HasReason(reasons, ERR_LIB_PEM, PEM_R_BAD_DECRYPT) ||
         HasReason(reasons, ERR_LIB_PEM, PEM_R_BAD_PASSWORD_READ) ||
         HasReason(reasons, ERR_LIB_EVP, EVP_R_BAD_DECRYPT) ||
         HasReason(reasons, ERR_LIB_PROV, PROV_R_BAD_DECRYPT);
}

bool IsMismatch(const std::vector<OpenSslReason>& reasons) {
  return HasReason(reasons, ERR_LIB_X509, X509_R_KEY_VALUES_MISMATCH) ||
         HasReason(reasons, ERR_LIB_X509, X509_R_KEY_TYPE_MISMATCH);
}

[[noreturn]] void Fail(TlsErrorKind kind, const std::filesystem::path& file,
                       const std::string& what) {
  auto reasons = TakeErrorQueue();
  // The message first: the order in which arguments are evaluated is not fixed.
  std::string message = what + " '" + file.string() + "': " + Describe(reasons);
  throw TlsError(kind, file, message, std::move(reasons));
}

[[noreturn]] void FailClassified(TlsErrorKind fallback, const std::filesystem::path& file,
                                 const std::string& what) {
  auto reasons = TakeErrorQueue();
  TlsErrorKind kind = fallback;
  // Wrong pass key is tested before mismatch, so a queue holding both reports WrongPassKey. When
  // neither matches, the caller's fallback stands.
  if (IsWrongPassKey(reasons))
    kind = TlsErrorKind::WrongPassKey;
  else if (IsMismatch(reasons))
    kind = TlsErrorKind::KeyCertificateMismatch;
  std::string message = what + " '" + file.string() + "': " + Describe(reasons);
  throw TlsError(kind, file, message, std::move(reasons));
}

int PassKeyCallback(char* buffer, int size, int /*rwflag*/, void* user) {
  const auto* passKey = static_cast<const std::string*>(user);
  // Copies at most size bytes with no terminator and returns the count, so a longer pass key is
  // cut to size.
  const int length =
      static_cast<int>(std::min<std::size_t>(passKey->size(), static_cast<std::size_t>(size)));
  std::memcpy(buffer, passKey->data(), static_cast<std::size_t>(length));
  return length;
}

bool StartsAsPem(BIO* bio) {
  // Reads up to 63 bytes into a zeroed 64-byte buffer, so the last byte stays zero and strstr
  // stops there. A "-----BEGIN" that appears later in the file is not seen. BIO_reset rewinds, so
  // the chosen reader starts at the first byte.
  char head[64] = {};
  const int n = BIO_read(bio, head, sizeof head - 1);
  BIO_reset(bio);
  return n > 0 && std::strstr(head, "-----BEGIN") != nullptr;
}

PkeyPtr ReadPemKey(BIO* bio, const TlsSettings& settings) {
  // A copy, so the pass key can be wiped with OPENSSL_cleanse after the read while settings stays
  // const.
  auto passKey = settings.passKey;
  PkeyPtr key(PEM_read_bio_PrivateKey(bio, nullptr, PassKeyCallback, &passKey));
  OPENSSL_cleanse(passKey.data(), passKey.size());
  if (!key)
    FailClassified(TlsErrorKind::Other, settings.keyFile, "Could not read the private key from");
  return key;
}

PkeyPtr ReadPkcs12Key(BIO* bio, const TlsSettings& settings) {
  std::unique_ptr<PKCS12, Pkcs12Free> bundle(d2i_PKCS12_bio(bio, nullptr));
  if (!bundle)
    FailClassified(TlsErrorKind::Other, settings.keyFile,
                   "The key file is neither PEM nor PKCS#12:");
  EVP_PKEY* rawKey = nullptr;
  X509* rawCert = nullptr;
  STACK_OF(X509)* rawChain = nullptr;
  const int ok = PKCS12_parse(bundle.get(), settings.passKey.c_str(), &rawKey, &rawCert, &rawChain);
  // Each output is owned at once, so whatever PKCS12_parse returned is freed when this function
  // returns or throws. The certificate and chain go unused, as the certificate comes from
  // certificateFile.
  PkeyPtr key(rawKey);
  std::unique_ptr<X509, X509Free> unusedCert(rawCert);
  std::unique_ptr<STACK_OF(X509), X509StackFree> unusedChain(rawChain);
  if (!ok)
    FailClassified(TlsErrorKind::Other, settings.keyFile, "Could not open the PKCS#12 key file");
  if (!key) Fail(TlsErrorKind::Other, settings.keyFile, "The PKCS#12 file holds no private key:");
  return key;
}

PkeyPtr ReadPrivateKey(const TlsSettings& settings) {
  BioPtr bio(BIO_new_file(settings.keyFile.c_str(), "rb"));
  // Existence was checked earlier, so this covers a file that exists but cannot be opened.
  if (!bio) Fail(TlsErrorKind::KeyFileMissing, settings.keyFile, "Could not open the key file");
  return StartsAsPem(bio.get()) ? ReadPemKey(bio.get(), settings)
                                : ReadPkcs12Key(bio.get(), settings);
}

}  // namespace

const char* ToString(TlsErrorKind kind) {
  switch (kind) {
    case TlsErrorKind::CertificateFileMissing: return "certificate file missing";
    case TlsErrorKind::KeyFileMissing: return "key file missing";
    case TlsErrorKind::WrongPassKey: return "wrong pass key";
    case TlsErrorKind::KeyCertificateMismatch: return "key does not match certificate";
    case TlsErrorKind::CertificateUnreadable: return "certificate unreadable";
    case TlsErrorKind::Other: return "other";
  }
  // Reached only for a value outside the listed enumerators.
  return "other";
}

TlsError::TlsError(TlsErrorKind kind, std::filesystem::path file, const std::string& message,
                   std::vector<OpenSslReason> reasons)
    : std::runtime_error(message),
      kind_(kind),
      file_(std::move(file)),
      reasons_(std::move(reasons)) {}

boost::asio::ssl::context MakeServerTlsContext(const TlsSettings& settings) {
  // Clears entries left on this thread's error queue, so a failure here reports only its own
  // reasons.
  ERR_clear_error();
  std::error_code ignored;
  // The error_code overload does not throw; any error reads as not a regular file, and so as
  // missing. The certificate is checked first, so when both files are missing the certificate is
  // named.
  if (settings.certificateFile.empty() ||
      !std::filesystem::is_regular_file(settings.certificateFile, ignored)) {
    throw TlsError(TlsErrorKind::CertificateFileMissing, settings.certificateFile,
                   "Certificate file not found: '" + settings.certificateFile.string() + "'", {});
  }
  if (settings.keyFile.empty() || !std::filesystem::is_regular_file(settings.keyFile, ignored)) {
    throw TlsError(TlsErrorKind::KeyFileMissing, settings.keyFile,
                   "Key file not found: '" + settings.keyFile.string() + "'", {});
  }

  boost::asio::ssl::context context(boost::asio::ssl::context::tls_server);
  SSL_CTX* native = context.native_handle();
  context.set_options(boost::asio::ssl::context::default_workarounds |
                      boost::asio::ssl::context::no_sslv2 | boost::asio::ssl::context::no_sslv3 |
                      boost::asio::ssl::context::no_tlsv1 | boost::asio::ssl::context::no_tlsv1_1 |
                      boost::asio::ssl::context::no_compression);
  if (SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) != 1) {
    Fail(TlsErrorKind::Other, settings.certificateFile,
         "Could not set TLS 1.2 as the lowest version for");
  }
  // TLS 1.2: forward-secret key exchange (ECDHE) with authenticated encryption only, in the
  // server's order of preference (TLS 1.3 suites are all of that kind).
  SSL_CTX_set_options(native, SSL_OP_CIPHER_SERVER_PREFERENCE);
  if (SSL_CTX_set_cipher_list(native, kTls12Ciphers) != 1) {
    Fail(TlsErrorKind::Other, settings.certificateFile, "Could not set the TLS 1.2 ciphers for");
  }

  // Loads the server certificate and any chain after it. It is in place before the key, so
  // SSL_CTX_check_private_key has a certificate to compare against.
  if (SSL_CTX_use_certificate_chain_file(native, settings.certificateFile.c_str()) != 1) {
    Fail(TlsErrorKind::CertificateUnreadable, settings.certificateFile,
         "Could not load the certificate");
  }
  PkeyPtr key = ReadPrivateKey(settings);
  // X509 mismatch reasons classify as KeyCertificateMismatch, and pass-key reasons as
  // WrongPassKey; any other failure stays Other.
  if (SSL_CTX_use_PrivateKey(native, key.get()) != 1 || SSL_CTX_check_private_key(native) != 1) {
    FailClassified(TlsErrorKind::Other, settings.keyFile,
                   "The private key does not fit the certificate, key file");
  }
  return context;
}

}  // namespace ovisto::dsrest
