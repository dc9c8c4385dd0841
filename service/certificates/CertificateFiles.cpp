/*
 * Reads X.509 certificates through OpenSSL and judges their end dates. A file is read whole into
 * memory and parsed as PEM when it contains a BEGIN marker, as DER otherwise. Each OpenSSL object
 * is held by a unique_ptr with the matching free function. Failures surface as CertificateError
 * carrying OpenSSL's error text. Expiry is compared by local calendar day rather than by second,
 * so a certificate ending later today counts as not yet expired.
 */
#include "service/certificates/CertificateFiles.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "platform/rtl/FormatDateTime.h"

namespace ovisto {

namespace {

struct BioFree {
  void operator()(BIO* p) const { BIO_free(p); }
};
struct X509Free {
  void operator()(X509* p) const { X509_free(p); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

// The last OpenSSL error as text ("" when none), clearing the queue.
std::string TakeOpenSslError() {
  // Takes the last queued error, so the text describes the most recent failure; clearing the queue
  // afterwards keeps a later call from reporting this failure again.
  const unsigned long code = ERR_peek_last_error();
  std::string text;
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text = buffer;
  }
  ERR_clear_error();
  return text;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Any failure to open the file, not only absence, is reported as CertificateMissing.
  if (!in)
    throw CertificateError(CertificateProblem::CertificateMissing,
                           "certificate file not found: " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

BioPtr MemoryBio(const std::string& bytes) {
  // BIO_new_mem_buf reads the string's buffer in place without copying it, so the bytes must
  // outlive the BIO; LoadCertificate keeps both in the same scope.
  return BioPtr(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// The marker may appear anywhere, so text in front of the PEM block is accepted.
bool LooksLikePem(const std::string& bytes) {
  return bytes.find("-----BEGIN") != std::string::npos;
}

X509Ptr LoadCertificate(const std::filesystem::path& file) {
  const std::string bytes = ReadFileBytes(file);
  auto bio = MemoryBio(bytes);
  X509Ptr cert(LooksLikePem(bytes) ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)
                                   : d2i_X509_bio(bio.get(), nullptr));
  if (!cert)
    throw CertificateError(CertificateProblem::CertificateUnreadable,
                           "cannot read certificate " + file.string() + ": " + TakeOpenSslError());
  return cert;
}

std::string CommonName(X509* cert) {
  const X509_NAME* subject = X509_get_subject_name(cert);
  const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  // Searching from -1 finds the first CN entry; a subject without one gives an empty name.
  if (index < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return {};
  std::string name(reinterpret_cast<char*>(utf8), static_cast<size_t>(length));
  OPENSSL_free(utf8);
  return name;
}

}  // namespace

CertificateInfo LoadCertificateInfo(const std::filesystem::path& certificateFile) {
  const X509Ptr cert = LoadCertificate(certificateFile);
  CertificateInfo info;
  info.commonName = CommonName(cert.get());
  std::tm notAfter{};
  if (ASN1_TIME_to_tm(X509_get0_notAfter(cert.get()), &notAfter) != 1)
    throw CertificateError(CertificateProblem::CertificateUnreadable,
                           "certificate " + certificateFile.string() + " has no valid end date");
  // ASN1_TIME_to_tm yields UTC fields, so timegm (not mktime) turns them into a time_t.
  info.validTo = timegm(&notAfter);
  return info;
}

long LocalDayNumber(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
  const std::chrono::year_month_day day{std::chrono::year(local.tm_year + 1900),
                                        std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                        std::chrono::day(static_cast<unsigned>(local.tm_mday))};
  // Days since the epoch of the local date; for example, local date 1970-01-02 gives 1. Only the
  // ordering of these numbers matters to callers.
  return std::chrono::sys_days(day).time_since_epoch().count();
}

CertificateExpiry JudgeCertificateExpiry(std::time_t validTo, std::time_t now, int marginDays) {
  const long validDay = LocalDayNumber(validTo);
  const long today = LocalDayNumber(now);
  // With marginDays 0 RenewSoon cannot occur. For example, with today = 100: valid day 99 gives
  // Expired, and 100 gives Valid. With margin 30, days 100 to 129 give RenewSoon and 130 gives
  // Valid.
  if (validDay < today) return CertificateExpiry::Expired;
  if (validDay < today + marginDays) return CertificateExpiry::RenewSoon;
  return CertificateExpiry::Valid;
}

std::string LocalTimeText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  const rtl::TDateTime value =
      rtl::EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec, 0});
  // Milliseconds are 0; "nn" is the minutes field in the rtl pattern letters.
  return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", value, rtl::DefaultFormatSettings());
}

}  // namespace ovisto
