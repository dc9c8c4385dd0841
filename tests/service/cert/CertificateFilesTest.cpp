#include "service/CertificateFiles.h"

#include <gtest/gtest.h>

#include "tests/service/TempFolder.h"
#include "tests/service/support/TestCertificates.h"

namespace ovisto {
namespace {

constexpr const char* kPassKey = "pem.417.cert.box";

class CertificateFilesTest : public ::testing::Test {
protected:
    std::filesystem::path Cer() const { return temp_.Path() / "ovisto.cer"; }
    std::filesystem::path Pfx() const { return temp_.Path() / "ovisto.pfx"; }
    test::TempFolder temp_;
    test::TestCertificate certificate_{90, "ovisto.corvane.es"};
};

TEST_F(CertificateFilesTest, ReadsCommonNameAndEndOfValidity) {
    certificate_.WriteCertificate(Cer());
    const CertificateInfo info = LoadCertificateInfo(Cer());
    EXPECT_EQ(info.commonName, "ovisto.corvane.es");
    EXPECT_NEAR(static_cast<double>(info.validTo), static_cast<double>(std::time(nullptr) + 90 * 86400), 120.0);
}

TEST_F(CertificateFilesTest, AcceptsAPkcs12OrEncryptedPemKeyOpenedByThePassKey) {
    certificate_.WriteCertificate(Cer());
    for (const std::string& key : {certificate_.KeyPkcs12(kPassKey), certificate_.KeyEncryptedPem(kPassKey)}) {
        test::WriteFile(Pfx(), key);
        EXPECT_NO_THROW(CheckCertificateKeyPair(Cer(), Pfx(), kPassKey));
        EXPECT_NE(PrivateKeyPem(Pfx(), kPassKey).find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
    }
}

TEST_F(CertificateFilesTest, EachUnusablePairIsNamedByItsProblem) {
    const test::TestCertificate other(90);
    struct Case {
        const char* name;
        std::string certificate;  // "" = file missing
        std::string key;          // "" = file missing
        CertificateProblem expected;
    };
    const std::vector<Case> cases = {
        {"CertificateMissing", "", certificate_.KeyPkcs12(kPassKey), CertificateProblem::CertificateMissing},
        {"KeyMissing", certificate_.CertificatePem(), "", CertificateProblem::KeyMissing},
        {"CertificateGarbage", "not a certificate", certificate_.KeyPkcs12(kPassKey), CertificateProblem::CertificateUnreadable},
        {"Pkcs12WrongPassKey", certificate_.CertificatePem(), certificate_.KeyPkcs12("otra"), CertificateProblem::KeyWrongPassKey},
        {"PemWrongPassKey", certificate_.CertificatePem(), certificate_.KeyEncryptedPem("otra"), CertificateProblem::KeyWrongPassKey},
        {"KeyGarbage", certificate_.CertificatePem(), "\x30\x03garbage", CertificateProblem::KeyUnreadable},
        {"MismatchedPair", certificate_.CertificatePem(), other.KeyPkcs12(kPassKey), CertificateProblem::KeyMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Cer());
        std::filesystem::remove(Pfx());
        if (!c.certificate.empty()) test::WriteFile(Cer(), c.certificate);
        if (!c.key.empty()) test::WriteFile(Pfx(), c.key);
        try {
            CheckCertificateKeyPair(Cer(), Pfx(), kPassKey);
            ADD_FAILURE() << "no error";
        } catch (const CertificateError& e) {
            EXPECT_EQ(e.Problem(), c.expected) << e.what();
            EXPECT_EQ(std::string(e.what()).find(kPassKey), std::string::npos);
        }
    }
}

TEST(CertificateExpiry, ComparesLocalCalendarDaysWithTheMargin) {
    const std::time_t now = std::time(nullptr);
    constexpr std::time_t kDay = 86400;
    struct Case {
        const char* name;
        std::time_t validTo;
        int margin;
        CertificateExpiry expected;
    };
    const std::vector<Case> cases = {
        {"TenDaysLeftMarginEleven", now + 10 * kDay, 11, CertificateExpiry::RenewSoon},
        {"TenDaysLeftMarginTen", now + 10 * kDay, 10, CertificateExpiry::Valid},
        {"TenDaysLeftMarginZero", now + 10 * kDay, 0, CertificateExpiry::Valid},
        {"ExpiredYesterday", now - kDay, 0, CertificateExpiry::Expired},
        {"ExpiresTodayIsNotExpired", now, 0, CertificateExpiry::Valid},
        {"ExpiresTodayWithMarginRenews", now, 1, CertificateExpiry::RenewSoon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JudgeCertificateExpiry(c.validTo, now, c.margin), c.expected);
    }
}

}  // namespace
}  // namespace ovisto
