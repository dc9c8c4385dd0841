/*
 * Makes a self-signed certificate and exports it. Impl owns the raw OpenSSL key and certificate
 * pointers. The constructor generates a 2048-bit RSA key and signs the certificate with that same
 * key. Each exporter writes to a memory BIO, and BioText copies the bytes into a string and frees
 * the BIO.
 */
#include "tests/support/TestCertificate.h"

#include <fstream>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace ovisto::testing {

struct TestCertificate::Impl {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  // The free functions accept null, so this also cleans up when the constructor throws partway,
  // since impl_ is already built by then.
  ~Impl() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// BioText takes ownership of `bio` and frees it. The data need not end in a NUL because the length
// comes with it.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<size_t>(length));
  BIO_free(bio);
  return text;
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Subject and issuer are both `cert`, as suits a self-signed certificate.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Check(extension != nullptr, "extension");
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

}  // namespace

TestCertificate::TestCertificate(int daysLeft, const std::string& commonName)
    : impl_(std::make_unique<Impl>()) {
  impl_->key = EVP_RSA_gen(2048);
  Check(impl_->key != nullptr, "key");
  impl_->cert = X509_new();
  X509* cert = impl_->cert;
  // Version numbers are zero-based, so 2 means an X.509 v3 certificate, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Validity starts 2 * 86400 = 172800 seconds before now and ends daysLeft days after now. For
  // example, 90 days is 7776000 seconds, and a negative value puts the end in the past.
  X509_gmtime_adj(X509_getm_notBefore(cert), -2L * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert), static_cast<long>(daysLeft) * 86400);
  X509_set_pubkey(cert, impl_->key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // The issuer is the subject, which makes the certificate self-issued.
  X509_set_issuer_name(cert, name);
  AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
  Check(X509_sign(cert, impl_->key, EVP_sha256()) > 0, "sign");
}

TestCertificate::~TestCertificate() = default;

std::string TestCertificate::CertificatePem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, impl_->cert);
  return BioText(bio);
}

std::string TestCertificate::KeyPem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, impl_->key, nullptr, nullptr, 0, nullptr, nullptr);
  return BioText(bio);
}

std::string TestCertificate::KeyEncryptedPem(const std::string& passKey) const {
  BIO* bio = BIO_new(BIO_s_mem());
  // The key is written as PKCS#8, encrypted with AES-256-CBC under the bytes of `passKey`.
  PEM_write_bio_PKCS8PrivateKey(bio, impl_->key, EVP_aes_256_cbc(), passKey.data(),
                                static_cast<int>(passKey.size()), nullptr, nullptr);
  return BioText(bio);
}

std::string TestCertificate::KeyPkcs12(const std::string& passKey) const {
  PKCS12* p12 =
      PKCS12_create(passKey.c_str(), "ovisto", impl_->key, impl_->cert, nullptr, 0, 0, 0, 0, 0);
  Check(p12 != nullptr, "pkcs12");
  BIO* bio = BIO_new(BIO_s_mem());
  i2d_PKCS12_bio(bio, p12);
  PKCS12_free(p12);
  return BioText(bio);
}

void TestCertificate::WriteCertificate(const std::filesystem::path& file) const {
  WriteFile(file, CertificatePem());
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  // The stream's state is checked after the write, so a failed open or write throws.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace ovisto::testing
