#include "tests/platform/dsrest/TestCertificates.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace ovisto::dsrest::test {

namespace {

struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct X509Free { void operator()(X509* p) const { X509_free(p); } };
struct Pkcs12Free { void operator()(PKCS12* p) const { PKCS12_free(p); } };
struct FileClose { void operator()(FILE* f) const { std::fclose(f); } };

using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

void check(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(std::string("Test certificate set-up failed at ") + step);
}

std::unique_ptr<FILE, FileClose> openForWriting(const std::filesystem::path& path) {
    std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
    check(file != nullptr, "opening an output file");
    return file;
}

PkeyPtr makeKey() {
    PkeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EC key generation");
    return key;
}

X509Ptr makeSelfSigned(EVP_PKEY* key) {
    X509Ptr certificate(X509_new());
    check(certificate != nullptr, "X509_new");
    // The version field counts from zero, so 2 selects X.509 version 3.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Validity starts an hour in the past and ends 30 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600L * 24 * 30);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject because the certificate signs itself with the same key.
    X509_set_issuer_name(certificate.get(), name);
    check(X509_sign(certificate.get(), key, EVP_sha256()) > 0, "signing the certificate");
    return certificate;
}

void writeKey(const std::filesystem::path& path, EVP_PKEY* key, const std::string* passKey) {
    auto file = openForWriting(path);
    // A null pass key writes the key unencrypted; otherwise it is encrypted with AES-256-CBC under
    // the pass key.
    const EVP_CIPHER* cipher = passKey ? EVP_aes_256_cbc() : nullptr;
    auto* pass = passKey ? reinterpret_cast<const unsigned char*>(passKey->data()) : nullptr;
    const int passLength = passKey ? static_cast<int>(passKey->size()) : 0;
    check(PEM_write_PrivateKey(file.get(), key, cipher, pass, passLength, nullptr, nullptr) == 1, "writing a key");
}

TestCertificates make() {
    TestCertificates files;
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's path.
    char pattern[] = "/tmp/ovisto-dsrest-certs-XXXXXX";
    check(mkdtemp(pattern) != nullptr, "mkdtemp");
    files.folder = pattern;
    files.certificate = files.folder / "server.cer";
    files.plainKey = files.folder / "server.key";
    files.encryptedKey = files.folder / "server-enc.key";
    files.pkcs12Key = files.folder / "server.pfx";
    files.otherKey = files.folder / "other.key";

    auto key = makeKey();
    auto certificate = makeSelfSigned(key.get());
    {
        // The inner scope closes the file, flushing the certificate to disk, before the later
        // steps run.
        auto file = openForWriting(files.certificate);
        check(PEM_write_X509(file.get(), certificate.get()) == 1, "writing the certificate");
    }
    writeKey(files.plainKey, key.get(), nullptr);
    writeKey(files.encryptedKey, key.get(), &files.passKey);
    {
        // The bundle holds both key and certificate under the pass key of the encrypted PEM, and
        // the zero arguments take OpenSSL's defaults.
        std::unique_ptr<PKCS12, Pkcs12Free> bundle(PKCS12_create(files.passKey.c_str(), "ovisto", key.get(),
                                                                 certificate.get(), nullptr, 0, 0, 0, 0, 0));
        check(bundle != nullptr, "PKCS12_create");
        auto file = openForWriting(files.pkcs12Key);
        check(i2d_PKCS12_fp(file.get(), bundle.get()) == 1, "writing the PKCS#12 file");
    }
    // This second key does not match the certificate.
    auto other = makeKey();
    writeKey(files.otherKey, other.get(), nullptr);
    return files;
}

}  // namespace

const TestCertificates& TestCertificates::shared() {
    struct Holder {
        TestCertificates files = make();
        ~Holder() {
            std::error_code ignored;
            // The error_code overload keeps the cleanup from throwing out of a destructor.
            std::filesystem::remove_all(files.folder, ignored);
        }
    };
    // A function-local static, so make runs once on the first call, even with several threads
    // calling, and the folder is removed when the program exits.
    static const Holder holder;
    return holder.files;
}

}  // namespace ovisto::dsrest::test
