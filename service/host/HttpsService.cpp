/*
 * Builds and runs the service's HTTPS listener. The constructor reads the port, opens the
 * configuration and sets up TLS from the certificate and key files in the data module's
 * certificate folder. If the certificate cannot be loaded or has expired, it is renewed, and
 * renewal is attempted at most once per object. Constructor failures are logged, not thrown, so
 * Start() decides whether the service can run: it throws when no server was built or renewal
 * failed. The flags renewed_ and mustEnd_ link the set-up, RenewOnce, Activate and Start.
 */
#include "service/host/HttpsService.h"

#include <ctime>
#include <random>

#include "platform/dsrest/Server.h"
#include "platform/dsrest/TlsContext.h"
#include "service/certificates/CertificateFiles.h"
#include "service/certificates/CertificateRenewal.h"
#include "service/data/DataModule.h"
#include "service/host/ServerMethods.h"

namespace ovisto {

namespace {

constexpr const char* kPortKey = "Server\\Puerto";

// A margin of 0 to 29 days, drawn anew on each call from a per-thread generator seeded from
// std::random_device, so separate processes usually get different margins.
int RandomMarginDays() {
  static thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 29)(generator);
}

}  // namespace

TOvisto::TOvisto(TOvistoData& data, TOvistoConfig config, TOvistoSettings settings)
    : data_(data), config_(std::move(config)), settings_(std::move(settings)) {
  // Filled here so the expiry check can always call it.
  if (!settings_.renewalMarginDays) settings_.renewalMarginDays = RandomMarginDays;
  // Any exception below is only logged. server_ may then stay null, and Start() turns that into a
  // StartupError.
  try {
    // ReadPort only returns 1..65535, so the cast cannot wrap.
    port_ = static_cast<std::uint16_t>(ReadPort());
    if (config_.openConfig) config_.openConfig();
    ConfigureHttps();
  } catch (const std::exception& e) {
    ReportFailure(e);
  }
}

TOvisto::~TOvisto() {
  if (server_) server_->Stop();
}

int TOvisto::ReadPort() {
  // With no reader the default is used. A stored 70000 or 0 fails the range check, is logged, and
  // 8086 is used instead.
  const int port = config_.readInteger ? config_.readInteger(kPortKey, kDefaultPort) : kDefaultPort;
  if (port >= 1 && port <= 65535) return port;
  data_.WriteLog(LogLevel::Warning, kLogSystem, kLogSystem,
                 "El puerto " + std::to_string(port) +
                     " de Server\\Puerto no es válido; se usa el puerto " +
                     std::to_string(kDefaultPort));
  return kDefaultPort;
}

void TOvisto::ConfigureHttps() {
  const auto certificateFile = data_.CertificateFolder() / kCertificateFileName;
  const auto keyFile = data_.CertificateFolder() / kKeyFileName;
  data_.WriteLog(LogLevel::Debug, kLogNone, kLogNone,
                 "Configurando conexión segura HTTPS con los ficheros de certificado y clave:");
  data_.WriteLog(LogLevel::Debug, kLogNone, kLogNone, certificateFile.string());
  // Logs an empty line instead of the key path when the key file is absent.
  data_.WriteLog(LogLevel::Debug, kLogNone, kLogNone,
                 std::filesystem::exists(keyFile) ? keyFile.string() : std::string());

  dsrest::ServerSettings serverSettings;
  serverSettings.address = settings_.listenAddress;
  serverSettings.port = port_;
  serverSettings.tls = {certificateFile, keyFile, settings_.certificates.passKey};
  ApplyServiceLimits(settings_.limits, serverSettings);
  // The server is built but not started. An empty serverMethods gives an empty registry.
  server_ = std::make_unique<dsrest::Server>(
      serverSettings, config_.serverMethods ? config_.serverMethods() : dsrest::MethodRegistry(),
      OvistoServerMethodsFactory(data_));

  // The TLS set-up with the files as they are. A certificate the TLS layer cannot load is
  // renewed now; a missing certificate file leaves the listener inactive. Any other failure
  // (key missing or not matching) is reported by the activation below, after the expiry
  // check, whose renewal may bring usable files.
  try {
    // Only the exception matters; the context made here is discarded.
    dsrest::MakeServerTlsContext(serverSettings.tls);
  } catch (const dsrest::TlsError& e) {
    switch (e.Kind()) {
      case dsrest::TlsErrorKind::CertificateFileMissing: ReportFailure(e); return;
      case dsrest::TlsErrorKind::CertificateUnreadable:
        ReportFailure(e);
        // A failed or repeated renewal sets mustEnd_ and leaves the listener inactive.
        if (!RenewOnce()) return;
        break;
      default: break;
    }
  }

  CertificateInfo info;
  try {
    // Without readable certificate details the expiry check is skipped, and so is activation.
    // Start() then activates with the files as they are.
    info = LoadCertificateInfo(certificateFile);
  } catch (const CertificateError& e) {
    data_.WriteLog(LogLevel::Debug, kLogNone, kLogNone, e.what());
    return;
  }
  data_.WriteLog(LogLevel::Information, kLogNone, kLogNone,
                 "Certificado de dominio: " + info.commonName);
  data_.WriteLog(LogLevel::Information, kLogNone, kLogNone,
                 "Válido hasta: " + LocalTimeText(info.validTo));

  // Drawn once, so the expiry judgement and the warning text use the same number of days.
  const int marginDays = settings_.renewalMarginDays();
  switch (JudgeCertificateExpiry(info.validTo, std::time(nullptr), marginDays)) {
    case CertificateExpiry::Expired:
      data_.WriteLog(LogLevel::Error, kLogNone, kLogNone,
                     "El certificado utilizado está caducado.");
      if (!RenewOnce()) return;
      break;
    case CertificateExpiry::RenewSoon:
      data_.WriteLog(LogLevel::Warning, kLogNone, kLogNone,
                     "El certificado caduca en menos de " + std::to_string(marginDays) + " días.");
      // The current certificate still serves, so its result is ignored. Setting renewed_ means a
      // later unusable certificate goes straight to mustEnd_ instead of a second download.
      RenewCertificateFiles(data_.CertificateFolder(), settings_.certificates, data_);
      renewed_ = true;
      break;
    case CertificateExpiry::Valid: break;
  }
  // The result is not needed here: a failure is logged, and Start() tries again.
  Activate();
}

// One renewal per process for a certificate that cannot serve: when it fails the service
// ends instead of downloading again on every start.
bool TOvisto::RenewOnce() {
  // Only the first call renews. Any later call, or a failed renewal, sets mustEnd_ and returns
  // false.
  if (!renewed_) {
    renewed_ = true;
    if (RenewCertificateFiles(data_.CertificateFolder(), settings_.certificates, data_))
      return true;
  }
  mustEnd_ = true;
  data_.WriteLog(LogLevel::Error, kLogSystem, kLogSystem,
                 "No se ha podido renovar el certificado; el servicio se detiene.");
  return false;
}

bool TOvisto::Activate() {
  try {
    server_->Start();
  } catch (const std::exception& e) {
    // Retries only when the certificate itself could not be loaded and the one renewal succeeded.
    // Because RenewOnce then returns false, there is at most one retry.
    if (ReportFailure(e) && RenewOnce()) return Activate();
    return false;
  }
  data_.WriteLog(LogLevel::Success, kLogNone, kLogNone, "Habilitada conexión segura");
  return true;
}

bool TOvisto::ReportFailure(const std::exception& error) {
  // Only TLS errors get their own message. Any other exception, and TlsErrorKind::Other, falls
  // through to the generic record with the port.
  if (const auto* tls = dynamic_cast<const dsrest::TlsError*>(&error)) {
    switch (tls->Kind()) {
      case dsrest::TlsErrorKind::CertificateFileMissing:
        data_.WriteLog(LogLevel::Error, kLogSystem, kLogSystem,
                       "Fichero de certificado no encontrado");
        return false;
      case dsrest::TlsErrorKind::KeyFileMissing:
        data_.WriteLog(LogLevel::Error, kLogSystem, kLogSystem,
                       "Fichero de clave de certificado no encontrado");
        return false;
      case dsrest::TlsErrorKind::WrongPassKey:
      case dsrest::TlsErrorKind::KeyCertificateMismatch:
        data_.WriteLog(LogLevel::Error, kLogSystem, kLogSystem, "Fichero de clave incorrecto");
        return false;
      case dsrest::TlsErrorKind::CertificateUnreadable:
        data_.WriteLog(LogLevel::Error, kLogSystem, kLogSystem,
                       "No se ha podido cargar el certificado.");
        return true;
      case dsrest::TlsErrorKind::Other: break;
    }
  }
  data_.WriteLog(
      LogLevel::Error, kLogSystem, kLogSystem,
      "Error configurando servidor en puerto " + std::to_string(port_) + ": " + error.what());
  return false;
}

bool TOvisto::ListenerActive() const {
  return server_ && server_->IsActive();
}

void TOvisto::Start() {
  // Checked first, so a failed renewal stops the start even if a listener is active.
  if (mustEnd_) throw StartupError("the certificate could not be renewed");
  if (!server_) throw StartupError("the HTTPS server could not be set up");
  // An already active listener is left as it is; otherwise one more activation is tried.
  if (!ListenerActive() && !Activate())
    throw StartupError("the HTTPS listener could not be activated");
}

void TOvisto::Stop() {
  if (server_) server_->Stop();
}

// Pausing stops the server completely. Continue() activates it again.
void TOvisto::Pause() {
  Stop();
}

void TOvisto::Continue() {
  // Activate's result is dropped; its failure is already logged.
  if (server_ && !ListenerActive()) Activate();
}

}  // namespace ovisto
