// Loading certificate and key files, and how loading failures are classified.

#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "platform/dsrest/TlsContext.h"
#include "tests/support/TestCertificates.h"

namespace ovisto::dsrest {

using testing::TestCertificates;
namespace {

// The file goes into the system temp folder, and its name carries the process id so that parallel
// test runs do not share files. The ofstream is a temporary, so the file is closed before the path
// is returned.
std::filesystem::path WriteFile(const std::string& name, const std::string& content) {
  auto path = std::filesystem::temp_directory_path() /
              ("ovisto-dsrest-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(path) << content;
  return path;
}

// One row of the table: the certificate and key files to load, the pass key to try, and the
// outcome expected.
struct KeyCase {
  std::string name;
  std::filesystem::path certificate;
  std::filesystem::path key;
  std::string passKey;
  std::optional<TlsErrorKind> failure;  // none: loads
  bool openSslReasons;                  // the error carries OpenSSL reason codes
};

TEST(TlsContext, LoadsEveryKeyFormAndClassifiesFailures) {
  const auto& files = TestCertificates::Shared();
  const auto garbageCertificate = WriteFile("garbage.cer", "not a certificate\n");
  const auto garbageKey = WriteFile("garbage.key", "\x01\x02 not a key");
  // This path lies in the certificate folder, and nothing in this test creates it.
  const auto missing = files.folder / "missing.file";
  const std::string pass = files.passKey;
  const std::vector<KeyCase> cases = {
      {"plain PEM key", files.certificate, files.plainKey, "", std::nullopt, false},
      {"encrypted PEM key", files.certificate, files.encryptedKey, pass, std::nullopt, false},
      {"PKCS#12 key", files.certificate, files.pkcs12Key, pass, std::nullopt, false},
      {"encrypted PEM, wrong pass key", files.certificate, files.encryptedKey, "wrong.pass.key.1",
       TlsErrorKind::WrongPassKey, true},
      {"encrypted PEM, empty pass key", files.certificate, files.encryptedKey, "",
       TlsErrorKind::WrongPassKey, true},
      {"PKCS#12, wrong pass key", files.certificate, files.pkcs12Key, "wrong.pass.key.1",
       TlsErrorKind::WrongPassKey, true},
      {"key of another pair", files.certificate, files.otherKey, "",
       TlsErrorKind::KeyCertificateMismatch, true},
      {"certificate missing", missing, files.plainKey, "", TlsErrorKind::CertificateFileMissing,
       false},
      {"key missing", files.certificate, missing, pass, TlsErrorKind::KeyFileMissing, false},
      {"certificate not PEM", garbageCertificate, files.plainKey, "",
       TlsErrorKind::CertificateUnreadable, true},
      {"key neither PEM nor PKCS#12", files.certificate, garbageKey, pass, TlsErrorKind::Other,
       true},
  };
  for (const auto& c : cases) {
    TlsSettings settings{c.certificate, c.key, c.passKey};
    // A case that should load only has to not throw. The continue skips all the checks that apply
    // to failures.
    if (!c.failure) {
      EXPECT_NO_THROW(MakeServerTlsContext(settings)) << c.name;
      continue;
    }
    // A failure must come as TlsError. Any other exception escapes the catch and gtest reports it
    // against the whole test.
    try {
      MakeServerTlsContext(settings);
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const TlsError& e) {
      EXPECT_EQ(e.Kind(), *c.failure) << c.name << ": " << ToString(e.Kind()) << ": " << e.what();
      EXPECT_EQ(!e.Reasons().empty(), c.openSslReasons) << c.name << ": " << e.what();
      // The message must name the failing file by its file name alone.
      EXPECT_NE(std::string(e.what()).find(e.File().filename().string()), std::string::npos)
          << c.name;
      // The message names the OpenSSL reasons the error carries.
      if (c.openSslReasons) {
        EXPECT_EQ(std::string(e.what()).find("no OpenSSL error reported"), std::string::npos)
            << c.name << ": " << e.what();
      }
      // A pass key given for the case must never show up in the message. An empty one is skipped,
      // because searching for an empty string always succeeds.
      if (!c.passKey.empty()) {
        EXPECT_EQ(std::string(e.what()).find(c.passKey), std::string::npos) << c.name;
      }
    }
  }
  // The temp files are removed here, which is only reached when no exception escaped the loop.
  std::filesystem::remove(garbageCertificate);
  std::filesystem::remove(garbageKey);
}

}  // namespace
}  // namespace ovisto::dsrest
