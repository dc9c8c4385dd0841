/*
 * Tests the TOvisto HTTPS host against certificate files written into a temporary data root. Each
 * test installs a certificate and a PKCS#12 key, then builds a TOvisto through MakeOvisto with a
 * chosen renewal margin and port. It then checks whether the listener is active, which log records
 * were written and how many downloads the loopback host served. The loopback host answers only
 * paths a test registered with Serve before building TOvisto. Log records build up over a test, so
 * checks look for a record anywhere in the log.
 */
#include <algorithm>
#include <fstream>
#include <iterator>

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "service/certificates/CertificateFiles.h"
#include "service/data/DataModule.h"
#include "service/host/HttpsService.h"
#include "service/host/ServerMethods.h"
#include "service/host/SessionStoreValues.h"
#include "service/session/SessionMethods.h"
#include "service/systemdb/Secrets.h"
#include "shared/SpecialFolders.h"
#include "tests/support/HttpsGet.h"
#include "tests/support/LogReader.h"
#include "tests/support/LoopbackHttpsHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificate.h"

namespace ovisto {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Pass key for the PKCS#12 files the tests write; it is also given to TOvisto, and the
// unusable-files test checks that no log record contains it.
constexpr const char* kPassKey = "pem.417.cert.box";

class OvistoHostTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(CertFolder()); }
  std::filesystem::path CertFolder() const {
    // Lies below the folder paths_ returns for OVISTO_COMMON_DATA_DIR, the common data folder that
    // data_ is built from.
    return temp_.Path() / "common/Corvane/Ovisto/CertFiles";
  }
  std::filesystem::path CaFile() const { return CertFolder() / "ovisto.cer"; }
  // Writes the certificate of `certificate` and the key of `keyOwner`; two different owners or
  // another pass key give a pair that the unusable-files cases expect to be refused.
  void InstallPair(const testing::TestCertificate& certificate,
                   const testing::TestCertificate& keyOwner,
                   const std::string& passKey = kPassKey) {
    certificate.WriteCertificate(CertFolder() / "ovisto.cer");
    testing::WriteFile(CertFolder() / "ovisto.pfx", keyOwner.KeyPkcs12(passKey));
  }
  // Each call builds a new TOvisto over the same data_, so files and log records left by an
  // earlier instance in the same test stay visible; `margin` is the renewal margin in days.
  std::unique_ptr<TOvisto> MakeOvisto(int margin, int port) {
    TOvistoConfig config;
    // Only Server\\Puerto is overridden; every other integer setting gets the caller's fallback.
    config.readInteger = [port](const std::string& key, int fallback) {
      return key == "Server\\Puerto" ? port : fallback;
    };
    config.serverMethods = [this] { return OvistoServerMethodRegistry(methods_, frame_); };
    TOvistoSettings settings;
    // The renewal source is the loopback host, so any download shows up in host_.Requests().
    settings.certificates = {kPassKey, host_.Url(), host_.CaFile().string()};
    settings.renewalMarginDays = [margin] { return margin; };
    settings.listenAddress = "127.0.0.1";
    return std::make_unique<TOvisto>(data_, config, settings);
  }
  std::vector<std::string> Log() const { return testing::ReadLogRecords(data_.LogFilePath()); }
  // The date of the first record whose text holds `text`, digits shown as 'dd', 'mm', 'yyyy'.
  std::string RecordDate(const std::string& text) const {
    std::ifstream in(data_.LogFilePath(), std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    // Records sit in 500-byte slots whose first 498 bytes are searched; a trailing slot shorter
    // than 500 bytes is never read, so a log under 500 bytes gives an empty string.
    for (size_t at = 0; at + 500 <= content.size(); at += 500) {
      const std::string record = content.substr(at, 498);
      if (record.find(text) == std::string::npos) continue;
      // Of the first ten characters, all but offsets 2 and 5 are overwritten with the letters of
      // `shape`; a record starting with digits and '-' at those offsets yields "dd-mm-yyyy".
      std::string date = record.substr(0, 10);
      const std::string shape = "ddXmmXyyyy";
      for (size_t i = 0; i < date.size(); ++i)
        if (shape[i] != 'X') date[i] = shape[i];
      return date;
    }
    return "";
  }

  testing::TempFolder temp_;
  // temp_ is declared first, so its path exists when this and the later members are built; names
  // other than the two data folders resolve as unset.
  TVistaPaths paths_{[this](const std::string& name) -> std::optional<std::string> {
    if (name == "OVISTO_COMMON_DATA_DIR") return (temp_.Path() / "common").string();
    if (name == "OVISTO_USER_DATA_DIR") return (temp_.Path() / "user").string();
    return std::nullopt;
  }};
  // Takes paths_ by pointer, which relies on paths_ being declared above it.
  TOvistoData data_{{}, &paths_};
  MinVersionProvider minVersion_ = [] { return std::string("9.0.6.0"); };
  FrameServices frame_{data_, minVersion_, temp_.Path() / "sql", AdminConnectionSettings()};
  // The host serves the liveness methods, which need no system database.
  TSessionMethods methods_{SessionMethodsContext{
      data_,
      [](const std::function<void(fb::Database&)>&) {
        // Any attempt to open the system database fails at once with this exception.
        throw std::runtime_error("sin base de datos de sistema");
      },
      data_.Ini(), std::nullopt, minVersion_, AdminConnectionSettings(), SessionMethodsSettings{}}};
  testing::LoopbackHttpsHost host_{temp_.Path()};
  // Served as the renewal download; tests detect a renewal by finding its common name in the CA
  // file.
  testing::TestCertificate renewed_{365, "renovado"};
};

TEST_F(OvistoHostTest, ValidCertificateServesAndPauseContinueStopControlTheListener) {
  const testing::TestCertificate certificate(90, "ovisto.corvane.es");
  InstallPair(certificate, certificate);
  const int port = testing::FreeLoopbackPort();
  auto ovisto = MakeOvisto(29, port);
  // Building TOvisto alone opens the listener; a margin of 29 days against 90 days left means no
  // download.
  ASSERT_TRUE(ovisto->ListenerActive());
  EXPECT_THAT(Log(), Contains("2|-|-|Certificado de dominio: ovisto.corvane.es"));
  EXPECT_THAT(Log(), Contains("3|-|-|Habilitada conexión segura"));
  EXPECT_EQ(host_.Requests(), 0);

  // Requests are answered only after Start; the installed certificate is the CA the client trusts.
  ovisto->Start();
  const auto online =
      testing::HttpsGet(port, "/datasnap/rest/TOvistoServerMethods/OnLine/", CaFile());
  EXPECT_EQ(online.status, 200);
  EXPECT_EQ(online.body, R"({"result":["Servicio Ovisto activo"]})");
  EXPECT_THAT(online.headers, HasSubstr("Access-Control-Allow-Origin: *"));
  const auto connected =
      testing::HttpsGet(port, "/datasnap/rest/TOvistoServerMethods/Conectado", CaFile());
  EXPECT_EQ(connected.body, R"({"result":[true]})");
  EXPECT_THAT(Log(), Contains("2|-|-|Conectado OK"));
  // Records carry '/' in their date until the first server-methods module exists, '-' after.
  EXPECT_EQ(RecordDate("Habilitada conexi"), "dd/mm/yyyy");
  EXPECT_EQ(RecordDate("Conectado OK"), "dd-mm-yyyy");

  // While paused, HttpsGet is expected to give status 0 rather than any HTTP code.
  ovisto->Pause();
  EXPECT_FALSE(ovisto->ListenerActive());
  EXPECT_EQ(testing::HttpsGet(port, "/datasnap/rest/TOvistoServerMethods/OnLine", CaFile()).status,
            0);
  // Continue reopens the same port without building a new TOvisto.
  ovisto->Continue();
  EXPECT_EQ(testing::HttpsGet(port, "/datasnap/rest/TOvistoServerMethods/OnLine", CaFile()).status,
            200);
  ovisto->Stop();
  EXPECT_FALSE(ovisto->ListenerActive());
}

TEST_F(OvistoHostTest, CertificateCloseToExpiryIsRenewedOnlyWhenTheMarginReachesIt) {
  // Ten days left: margin 10 makes no download, margin 11 renews, so renewal needs the days left
  // to be below the margin.
  const testing::TestCertificate certificate(10);
  host_.Serve("/ovisto.cer", 200, renewed_.CertificatePem());
  host_.Serve("/ovisto.pfx", 200, renewed_.KeyPkcs12(kPassKey));
  {
    InstallPair(certificate, certificate);
    auto ovisto = MakeOvisto(10, testing::FreeLoopbackPort());
    EXPECT_TRUE(ovisto->ListenerActive());
    EXPECT_EQ(host_.Requests(), 0);
  }
  {
    // The files from the first block are still in place; its TOvisto was destroyed at the closing
    // brace.
    auto ovisto = MakeOvisto(11, testing::FreeLoopbackPort());
    EXPECT_TRUE(ovisto->ListenerActive());
    // Two requests: one for the certificate and one for the key file.
    EXPECT_EQ(host_.Requests(), 2);
    EXPECT_THAT(Log(), Contains("1|-|-|El certificado caduca en menos de 11 días."));
    EXPECT_EQ(LoadCertificateInfo(CaFile()).commonName, "renovado");
  }
}

TEST_F(OvistoHostTest, ExpiringTodayIsNotExpired) {
  // Valid until a few minutes from now, still today unless the test runs just before midnight.
  const testing::TestCertificate certificate(0);
  InstallPair(certificate, certificate);
  // Margin 0 rules out renewal, so an active listener shows a certificate whose last day is today
  // still counts as valid.
  auto ovisto = MakeOvisto(0, testing::FreeLoopbackPort());
  EXPECT_TRUE(ovisto->ListenerActive());
  EXPECT_THAT(Log(), Not(Contains("0|-|-|El certificado utilizado está caducado.")));
}

TEST_F(OvistoHostTest, ExpiredCertificateIsRenewedOnceOrTheServiceEnds) {
  const testing::TestCertificate expired(-1);
  InstallPair(expired, expired);
  {
    auto ovisto = MakeOvisto(0, testing::FreeLoopbackPort());  // the host has nothing to serve
    EXPECT_FALSE(ovisto->ListenerActive());
    EXPECT_TRUE(ovisto->MustEnd());
    EXPECT_THROW(ovisto->Start(), StartupError);
    EXPECT_THAT(Log(), Contains("0|-|-|El certificado utilizado está caducado."));
    EXPECT_THAT(Log(), Contains("0|Sistema|Sistema|Error descargando nuevo certificado."));
    EXPECT_EQ(host_.Requests(), 2);  // one attempt, no loop
  }
  // With downloads available, a new TOvisto renews the same expired files and serves.
  host_.Serve("/ovisto.cer", 200, renewed_.CertificatePem());
  host_.Serve("/ovisto.pfx", 200, renewed_.KeyPkcs12(kPassKey));
  auto ovisto = MakeOvisto(0, testing::FreeLoopbackPort());
  EXPECT_TRUE(ovisto->ListenerActive());
  EXPECT_FALSE(ovisto->MustEnd());
}

TEST_F(OvistoHostTest, UnusableFilesLeaveTheListenerInactiveWithTheirRecord) {
  const testing::TestCertificate certificate(90);
  const testing::TestCertificate other(90);
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* record;
  };
  const std::vector<Case> cases = {
      {"WrongPassKey", [&] { InstallPair(certificate, certificate, "otra"); },
       "0|Sistema|Sistema|Fichero de clave incorrecto"},
      {"MismatchedPair", [&] { InstallPair(certificate, other); },
       "0|Sistema|Sistema|Fichero de clave incorrecto"},
      {"KeyMissing",
       [&] {
         InstallPair(certificate, certificate);
         std::filesystem::remove(CertFolder() / "ovisto.pfx");
       },
       "0|Sistema|Sistema|Fichero de clave de certificado no encontrado"},
      {"CertificateMissing",
       [&] {
         InstallPair(certificate, certificate);
         std::filesystem::remove(CaFile());
       },
       "0|Sistema|Sistema|Fichero de certificado no encontrado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // InstallPair rewrites both files, so a file removed by an earlier case is restored first.
    c.prepare();
    auto ovisto = MakeOvisto(0, testing::FreeLoopbackPort());
    EXPECT_FALSE(ovisto->ListenerActive());
    EXPECT_THAT(Log(), Contains(c.record));
    EXPECT_THROW(ovisto->Start(), StartupError);
  }
  // With 90 days left and margin 0, no case downloads anything.
  EXPECT_EQ(host_.Requests(), 0);
  for (const std::string& record : Log()) EXPECT_THAT(record, Not(HasSubstr(kPassKey)));
}

// A key that cannot serve does not stop the certificate check: its records are written, and a
// certificate close to expiry is renewed, which brings a usable key.
TEST_F(OvistoHostTest, MissingKeyStillGoesThroughTheExpiryCheck) {
  const testing::TestCertificate certificate(5, "ovisto.corvane.es");
  InstallPair(certificate, certificate);
  std::filesystem::remove(CertFolder() / "ovisto.pfx");
  {
    auto ovisto = MakeOvisto(0, testing::FreeLoopbackPort());
    EXPECT_FALSE(ovisto->ListenerActive());
    const auto log = Log();
    const auto domain =
        std::find(log.begin(), log.end(), "2|-|-|Certificado de dominio: ovisto.corvane.es");
    const auto missing = std::find(
        log.begin(), log.end(), "0|Sistema|Sistema|Fichero de clave de certificado no encontrado");
    ASSERT_NE(domain, log.end());
    EXPECT_TRUE(domain < missing && missing != log.end());
    EXPECT_EQ(host_.Requests(), 0);
  }
  host_.Serve("/ovisto.cer", 200, renewed_.CertificatePem());
  host_.Serve("/ovisto.pfx", 200, renewed_.KeyPkcs12(kPassKey));
  // Margin 6 exceeds the 5 days left, so both files are downloaded and the new key lets the
  // listener start.
  auto ovisto = MakeOvisto(6, testing::FreeLoopbackPort());
  EXPECT_TRUE(ovisto->ListenerActive());
  EXPECT_EQ(host_.Requests(), 2);
  EXPECT_THAT(Log(), Contains("1|-|-|El certificado caduca en menos de 6 días."));
}

TEST_F(OvistoHostTest, PortInUseIsReportedWithThePort) {
  const testing::TestCertificate certificate(90);
  InstallPair(certificate, certificate);
  // Binding to port 0 lets the system pick a free loopback port, read back with getsockname; the
  // socket keeps listening while TOvisto is built, so TOvisto's bind on that port fails.
  const int busy = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&address), length), 0);
  ::listen(busy, 1);
  ::getsockname(busy, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  auto ovisto = MakeOvisto(0, port);
  ::close(busy);
  EXPECT_FALSE(ovisto->ListenerActive());
  EXPECT_THAT(Log(), Contains(HasSubstr("0|Sistema|Sistema|Error configurando servidor en puerto " +
                                        std::to_string(port) + ": ")));
}

TEST_F(OvistoHostTest, PortOutsideTheValidRangeFallsBackTo8086) {
  // Zero, negatives and values above 65535 are refused; no certificate is installed, so nothing
  // listens and only Port() is checked.
  for (const int configured : {0, -5, 65536, 70000}) {
    SCOPED_TRACE(configured);
    auto ovisto = MakeOvisto(0, configured);  // no certificate files: nothing listens
    EXPECT_EQ(ovisto->Port(), 8086);
    EXPECT_THAT(Log(), Contains("1|Sistema|Sistema|El puerto " + std::to_string(configured) +
                                " de Server\\Puerto no es válido; se usa el puerto 8086"));
  }
  // 65535 is the largest accepted port and is kept as configured.
  EXPECT_EQ(MakeOvisto(0, 65535)->Port(), 65535);
}

}  // namespace
}  // namespace ovisto
