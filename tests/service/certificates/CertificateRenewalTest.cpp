#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/dsrest/TlsContext.h"
#include "service/certificates/CertificateFiles.h"
#include "service/certificates/CertificateRenewal.h"
#include "tests/support/LoopbackHttpsHost.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificate.h"

namespace ovisto {
namespace {

using ::testing::ElementsAre;

constexpr const char* kPassKey = "pem.417.cert.box";

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class CertificateRenewalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Folder());
    working_.WriteCertificate(Folder() / "ovisto.cer");
    testing::WriteFile(Folder() / "ovisto.pfx", working_.KeyPkcs12(kPassKey));
  }
  std::filesystem::path Folder() const { return temp_.Path() / "CertFiles"; }
  CertificateSettings Settings() const { return {kPassKey, host_.Url(), host_.CaFile().string()}; }
  void ExpectWorkingPairKept() const {
    EXPECT_EQ(ReadAll(Folder() / "ovisto.cer"), working_.CertificatePem());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 2)
        << "temp files left";
  }

  testing::TempFolder temp_;
  testing::LoopbackHttpsHost host_{temp_.Path()};
  testing::TestCertificate working_{5};
  testing::TestCertificate renewed_{365, "renovado"};
  testing::RecordingLog log_;
};

TEST_F(CertificateRenewalTest, GoodFilesReplaceTheWorkingPair) {
  host_.Serve("/ovisto.cer", 200, renewed_.CertificatePem());
  host_.Serve("/ovisto.pfx", 200, renewed_.KeyPkcs12(kPassKey));
  EXPECT_TRUE(RenewCertificateFiles(Folder(), Settings(), log_));
  EXPECT_EQ(LoadCertificateInfo(Folder() / "ovisto.cer").commonName, "renovado");
  EXPECT_NO_THROW(
      dsrest::MakeServerTlsContext({Folder() / "ovisto.cer", Folder() / "ovisto.pfx", kPassKey}));
  EXPECT_THAT(log_.Lines(),
              ElementsAre("2|Sistema|Sistema|Intentando descargar nuevos certificados...",
                          "3|Sistema|Sistema|Nuevo certificado descargado.",
                          "3|Sistema|Sistema|Nueva clave de certificado descargada."));
}

TEST_F(CertificateRenewalTest, MissingKeyOnTheHostKeepsTheWorkingPair) {
  host_.Serve("/ovisto.cer", 200, renewed_.CertificatePem());
  EXPECT_FALSE(RenewCertificateFiles(Folder(), Settings(), log_));
  ExpectWorkingPairKept();
  const auto records = log_.Lines();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2], "0|Sistema|Sistema|Error descargando clave de certificado.");
  EXPECT_THAT(records[3], ::testing::HasSubstr("404"));
}

TEST_F(CertificateRenewalTest, UnusableDownloadsKeepTheWorkingPair) {
  const testing::TestCertificate expired(-1);
  struct Case {
    const char* name;
    std::string certificate, key;
  };
  const std::vector<Case> cases = {
      {"Garbage", "<html>not here</html>", "<html>not here</html>"},
      {"MismatchedPair", renewed_.CertificatePem(), working_.KeyPkcs12(kPassKey)},
      {"WrongPassKey", renewed_.CertificatePem(), renewed_.KeyPkcs12("otra")},
      {"AlreadyExpired", expired.CertificatePem(), expired.KeyPkcs12(kPassKey)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Serve("/ovisto.cer", 200, c.certificate);
    host_.Serve("/ovisto.pfx", 200, c.key);
    testing::RecordingLog log;
    EXPECT_FALSE(RenewCertificateFiles(Folder(), Settings(), log));
    ExpectWorkingPairKept();
    EXPECT_THAT(log.Lines().back(),
                ::testing::StartsWith(
                    "0|Sistema|Sistema|Los ficheros de certificado descargados no son válidos: "));
  }
}

TEST_F(CertificateRenewalTest, AnUntrustedHostIsRefused) {
  host_.Serve("/ovisto.cer", 200, renewed_.CertificatePem());
  host_.Serve("/ovisto.pfx", 200, renewed_.KeyPkcs12(kPassKey));
  CertificateSettings settings = Settings();
  settings.hostCaFile = (Folder() / "ovisto.cer").string();  // a CA that did not sign the host
  EXPECT_FALSE(RenewCertificateFiles(Folder(), settings, log_));
  ExpectWorkingPairKept();
  EXPECT_EQ(log_.Lines()[1], "0|Sistema|Sistema|Error descargando nuevo certificado.");
}

}  // namespace
}  // namespace ovisto
