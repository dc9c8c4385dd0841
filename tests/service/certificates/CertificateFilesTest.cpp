#include <gtest/gtest.h>

#include "service/certificates/CertificateFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificate.h"

namespace ovisto {
namespace {

class CertificateFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path Cer() const { return temp_.Path() / "ovisto.cer"; }
  testing::TempFolder temp_;
  testing::TestCertificate certificate_{90, "ovisto.corvane.es"};
};

TEST_F(CertificateFilesTest, ReadsCommonNameAndEndOfValidity) {
  certificate_.WriteCertificate(Cer());
  const CertificateInfo info = LoadCertificateInfo(Cer());
  EXPECT_EQ(info.commonName, "ovisto.corvane.es");
  EXPECT_NEAR(static_cast<double>(info.validTo),
              static_cast<double>(std::time(nullptr) + 90 * 86400), 120.0);
}

TEST_F(CertificateFilesTest, MissingOrGarbageCertificateIsNamedByItsProblem) {
  try {
    LoadCertificateInfo(Cer());
    ADD_FAILURE() << "no error";
  } catch (const CertificateError& e) {
    EXPECT_EQ(e.Problem(), CertificateProblem::CertificateMissing);
  }
  testing::WriteFile(Cer(), "-----BEGIN CERTIFICATE-----\ngarbage\n-----END CERTIFICATE-----\n");
  try {
    LoadCertificateInfo(Cer());
    ADD_FAILURE() << "no error";
  } catch (const CertificateError& e) {
    EXPECT_EQ(e.Problem(), CertificateProblem::CertificateUnreadable);
    EXPECT_NE(std::string(e.what()).find(Cer().string()), std::string::npos);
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
