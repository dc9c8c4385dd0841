#include "service/CertificateFiles.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/rtl/FormatDateTime.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace ovisto {

namespace {

struct BioFree { void operator()(BIO* p) const { BIO_free(p); } };
struct X509Free { void operator()(X509* p) const { X509_free(p); } };
struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct Pkcs12Free { void operator()(PKCS12* p) const { PKCS12_free(p); } };
using BioPtr = std::unique_ptr<BIO, BioFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Pkcs12Free>;

// The last OpenSSL error as text ("" when none), clearing the queue.
std::string TakeOpenSslError() {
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

std::string ReadFileBytes(const std::filesystem::path& path, CertificateProblem missing, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CertificateError(missing, std::string(what) + " not found: " + path.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

BioPtr MemoryBio(const std::string& bytes) {
    return BioPtr(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

bool LooksLikePem(const std::string& bytes) { return bytes.find("-----BEGIN") != std::string::npos; }

X509Ptr LoadCertificate(const std::filesystem::path& file) {
    const std::string bytes = ReadFileBytes(file, CertificateProblem::CertificateMissing, "certificate file");
    auto bio = MemoryBio(bytes);
    X509Ptr cert(LooksLikePem(bytes) ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)
                                     : d2i_X509_bio(bio.get(), nullptr));
    if (!cert)
        throw CertificateError(CertificateProblem::CertificateUnreadable,
                               "cannot read certificate " + file.string() + ": " + TakeOpenSslError());
    return cert;
}

int PassKeyCallback(char* buffer, int size, int /*rwflag*/, void* userData) {
    const auto* passKey = static_cast<const std::string*>(userData);
    const int length = static_cast<int>(passKey->size());
    if (length > size) return -1;
    std::copy(passKey->begin(), passKey->end(), buffer);
    return length;
}

bool IsWrongPassKeyReason(unsigned long code) {
    const int lib = ERR_GET_LIB(code);
    const int reason = ERR_GET_REASON(code);
    return (lib == ERR_LIB_EVP && reason == EVP_R_BAD_DECRYPT) ||
           (lib == ERR_LIB_PEM && (reason == PEM_R_BAD_DECRYPT || reason == PEM_R_BAD_PASSWORD_READ)) ||
           (lib == ERR_LIB_PKCS12 && (reason == PKCS12_R_MAC_VERIFY_FAILURE || reason == PKCS12_R_PKCS12_CIPHERFINAL_ERROR));
}

PkeyPtr LoadPemKey(const std::string& bytes, const std::filesystem::path& file, const std::string& passKey) {
    auto bio = MemoryBio(bytes);
    PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, PassKeyCallback, const_cast<std::string*>(&passKey)));
    if (key) return key;
    bool wrongPassKey = false;
    for (unsigned long code; (code = ERR_get_error()) != 0;) wrongPassKey = wrongPassKey || IsWrongPassKeyReason(code);
    if (wrongPassKey)
        throw CertificateError(CertificateProblem::KeyWrongPassKey, "the pass key does not open " + file.string());
    throw CertificateError(CertificateProblem::KeyUnreadable, "cannot read key file " + file.string());
}

PkeyPtr LoadPkcs12Key(const std::string& bytes, const std::filesystem::path& file, const std::string& passKey) {
    auto bio = MemoryBio(bytes);
    Pkcs12Ptr p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12) {
        ERR_clear_error();
        throw CertificateError(CertificateProblem::KeyUnreadable, "cannot read key file " + file.string());
    }
    if (PKCS12_mac_present(p12.get()) && !PKCS12_verify_mac(p12.get(), passKey.data(), static_cast<int>(passKey.size()))) {
        ERR_clear_error();
        throw CertificateError(CertificateProblem::KeyWrongPassKey, "the pass key does not open " + file.string());
    }
    EVP_PKEY* rawKey = nullptr;
    X509* rawCert = nullptr;
    const bool parsed = PKCS12_parse(p12.get(), passKey.c_str(), &rawKey, &rawCert, nullptr) == 1;
    X509Ptr ignoredCert(rawCert);
    PkeyPtr key(rawKey);
    if (!parsed || !key) {
        const bool wrongPassKey = IsWrongPassKeyReason(ERR_peek_last_error());
        ERR_clear_error();
        if (wrongPassKey)
            throw CertificateError(CertificateProblem::KeyWrongPassKey, "the pass key does not open " + file.string());
        throw CertificateError(CertificateProblem::KeyUnreadable, "no private key in " + file.string());
    }
    return key;
}

PkeyPtr LoadPrivateKey(const std::filesystem::path& file, const std::string& passKey) {
    const std::string bytes = ReadFileBytes(file, CertificateProblem::KeyMissing, "key file");
    return LooksLikePem(bytes) ? LoadPemKey(bytes, file, passKey) : LoadPkcs12Key(bytes, file, passKey);
}

std::string CommonName(X509* cert) {
    const X509_NAME* subject = X509_get_subject_name(cert);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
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
    info.validTo = timegm(&notAfter);
    return info;
}

void CheckCertificateKeyPair(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile,
                             const std::string& passKey) {
    const X509Ptr cert = LoadCertificate(certificateFile);
    const PkeyPtr key = LoadPrivateKey(keyFile, passKey);
    if (X509_check_private_key(cert.get(), key.get()) != 1) {
        ERR_clear_error();
        throw CertificateError(CertificateProblem::KeyMismatch,
                               "key file " + keyFile.string() + " does not belong to " + certificateFile.string());
    }
}

std::string PrivateKeyPem(const std::filesystem::path& keyFile, const std::string& passKey) {
    const PkeyPtr key = LoadPrivateKey(keyFile, passKey);
    BioPtr out(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw CertificateError(CertificateProblem::KeyUnreadable, "cannot convert key " + keyFile.string());
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    std::string pem(data, static_cast<size_t>(length));
    OPENSSL_cleanse(data, static_cast<size_t>(length));
    return pem;
}

long LocalDayNumber(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    const std::chrono::year_month_day day{std::chrono::year(local.tm_year + 1900),
                                          std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                          std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    return std::chrono::sys_days(day).time_since_epoch().count();
}

CertificateExpiry JudgeCertificateExpiry(std::time_t validTo, std::time_t now, int marginDays) {
    const long validDay = LocalDayNumber(validTo);
    const long today = LocalDayNumber(now);
    if (validDay < today) return CertificateExpiry::Expired;
    if (validDay < today + marginDays) return CertificateExpiry::RenewSoon;
    return CertificateExpiry::Valid;
}

std::string LocalTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    const rtl::TDateTime value = rtl::EncodeDateTime(
        {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0});
    return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", value, rtl::DefaultFormatSettings());
}

}  // namespace ovisto
