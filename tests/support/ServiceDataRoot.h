#pragma once

#include <filesystem>
#include <string>

#include "tests/support/TempDbFolder.h"

namespace ovisto::testing {

// A data root the real OvistoSVC program starts on, in a temp folder the database server may
// write: the system database made by the service's own code with "Server\Puerto" on a free
// loopback port, and a certificate valid for 90 days. SetEnvironment() points this process
// (and so the programs it starts) at it.
class ServiceDataRoot {
 public:
  ServiceDataRoot();

  std::filesystem::path Temp() const { return temp_.Path(); }
  std::filesystem::path CommonDataFolder() const { return Temp() / "common"; }
  std::filesystem::path Root() const { return CommonDataFolder() / "Corvane/Ovisto"; }
  std::filesystem::path LogFile() const { return Root() / "Log/OVST.log"; }
  std::filesystem::path PidFile() const { return Temp() / "ovisto.pid"; }
  int Port() const { return port_; }

  // OVISTO_COMMON_DATA_DIR, OVISTO_USER_DATA_DIR, and OVISTO_CERT_HOST at a port where nothing
  // listens (the certificate is never renewed).
  void SetEnvironment() const;

 private:
  TempDbFolder temp_;
  int port_;
};

}  // namespace ovisto::testing
