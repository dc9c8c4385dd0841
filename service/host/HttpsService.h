#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/dsrest/MethodRegistry.h"
#include "platform/svcmgr/ServiceHost.h"
#include "service/certificates/CertificateSettings.h"
#include "service/host/ServiceLimits.h"

namespace ovisto {

namespace dsrest {
class Server;
}
class TOvistoData;

inline constexpr int kDefaultPort = 8086;

// The configuration store as the service class reads it.
struct TOvistoConfig {
  std::function<void()> openConfig;                                      // OpenConfig
  std::function<int(const std::string& key, int fallback)> readInteger;  // "Server\Puerto"
  std::function<dsrest::MethodRegistry()> serverMethods;                 // the published methods
};

struct TOvistoSettings {
  CertificateSettings certificates = CertificateSettingsFromEnvironment();
  ServiceLimits limits = ServiceLimitsFromEnvironment();
  std::function<int()> renewalMarginDays;  // 0..29; random when empty
  std::string listenAddress = "0.0.0.0";
};

// The service could not start; its cause is already in the log.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The service class: HTTPS set-up with the certificate check and renewal at construction,
// then start, stop, pause and continue of the HTTPS server.
class TOvisto : public svcmgr::ServiceControl {
 public:
  TOvisto(TOvistoData& data, TOvistoConfig config, TOvistoSettings settings);
  ~TOvisto() override;

  // Activates the listener when it is not active. Throws StartupError when it cannot, or when
  // an expired or unreadable certificate could not be renewed.
  void Start() override;
  void Stop() override;      // ends every session
  void Pause() override;     // ends every session
  void Continue() override;  // failures are logged

  std::uint16_t Port() const { return port_; }
  bool ListenerActive() const;
  bool MustEnd() const { return mustEnd_; }

 private:
  int ReadPort();
  void ConfigureHttps();
  bool RenewOnce();
  bool Activate();
  // Writes the record of a failed TLS set-up or activation; true when the certificate
  // itself could not be loaded (a renewal may help).
  bool ReportFailure(const std::exception& error);

  TOvistoData& data_;
  TOvistoConfig config_;
  TOvistoSettings settings_;
  std::uint16_t port_ = kDefaultPort;
  std::unique_ptr<dsrest::Server> server_;
  bool renewed_ = false;
  bool mustEnd_ = false;
};

}  // namespace ovisto
