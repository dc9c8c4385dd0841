/*
 * Builds a data root for the service. The constructor reserves a free loopback port and writes a
 * self-signed certificate and a PKCS#12 key into CertFiles. It then lets the service's own
 * SystemDatabase create the system database under Root()/data and stores the port in its
 * configuration.
 */
#include "tests/support/ServiceDataRoot.h"

#include <stdexcept>

#include <stdlib.h>

#include "platform/rtl/IniFile.h"
#include "service/systemdb/SystemDatabase.h"
#include "tests/support/HttpsGet.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {

ServiceDataRoot::ServiceDataRoot() : port_(FreeLoopbackPort()) {
  const auto certificates = Root() / "CertFiles";
  std::filesystem::create_directories(certificates);
  const TestCertificate certificate(90, "127.0.0.1");
  certificate.WriteCertificate(certificates / "ovisto.cer");
  WriteFile(certificates / "ovisto.pfx", certificate.KeyPkcs12("pem.417.cert.box"));

  rtl::IniFile ini(Root() / "OVST.ini");
  SystemDatabaseOptions options;
  options.defaultFolder = Root() / "data";
  options.admin = LocalServerSettings();
  SystemDatabase database(ini, std::move(options));
  // The port is written only once the database has opened, through that database's configuration.
  if (!database.FOpenBDOvisto()) throw std::runtime_error("the system database was not made");
  database.Config().WriteInteger("Server\\Puerto", port_);
}

void ServiceDataRoot::SetEnvironment() const {
  ::setenv("OVISTO_COMMON_DATA_DIR", CommonDataFolder().c_str(), 1);
  ::setenv("OVISTO_USER_DATA_DIR", (Temp() / "user").c_str(), 1);
  ::setenv("OVISTO_CERT_HOST", "https://127.0.0.1:9", 1);
}

}  // namespace ovisto::testing
