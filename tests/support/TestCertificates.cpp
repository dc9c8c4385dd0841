/*
 * Creates the shared certificate files. Make creates a /tmp folder and writes one server
 * certificate and its key in three forms, plus the plain key of a second, unrelated pair. Shared
 * keeps the result in a function-local static, built on the first call, whose destructor removes
 * the folder at process exit.
 */
#include "tests/support/TestCertificates.h"

#include <cerrno>
#include <system_error>

#include <stdlib.h>

#include "tests/support/TestCertificate.h"

namespace ovisto::testing {
namespace {

TestCertificates Make() {
  TestCertificates files;
  // This is a writable array because mkdtemp replaces the XXXXXX in place.
  char pattern[] = "/tmp/ovisto-dsrest-certs-XXXXXX";
  if (::mkdtemp(pattern) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  files.folder = pattern;
  files.certificate = files.folder / "server.cer";
  files.plainKey = files.folder / "server.key";
  files.encryptedKey = files.folder / "server-enc.key";
  files.pkcs12Key = files.folder / "server.pfx";
  files.otherKey = files.folder / "other.key";

  const ovisto::testing::TestCertificate server(30, "127.0.0.1");
  server.WriteCertificate(files.certificate);
  ovisto::testing::WriteFile(files.plainKey, server.KeyPem());
  ovisto::testing::WriteFile(files.encryptedKey, server.KeyEncryptedPem(files.passKey));
  ovisto::testing::WriteFile(files.pkcs12Key, server.KeyPkcs12(files.passKey));
  // A temporary certificate supplies a key that does not match server.cer.
  ovisto::testing::WriteFile(files.otherKey, ovisto::testing::TestCertificate(30, "otro").KeyPem());
  return files;
}

}  // namespace

const TestCertificates& TestCertificates::Shared() {
  struct Holder {
    TestCertificates files = Make();
    ~Holder() {
      std::error_code ignored;
      std::filesystem::remove_all(files.folder, ignored);
    }
  };
  // A function-local static is initialized once, and concurrent first callers wait for it. If Make
  // throws, the next call tries again.
  static const Holder kHolder;
  return kHolder.files;
}

}  // namespace ovisto::testing
