/*
 * Builds everything the service runs, in member-declaration order, and then serves it. Building
 * data_ runs the StartupSteps callbacks, which fill versionInfo_ and productVersion_ and open
 * systemDatabase_. All three are declared before data_, so they exist by then. Run() wires the
 * system database's configuration and the method registry into a TOvisto and blocks in RunService
 * until the service stops.
 */
#include "service/host/ServiceProgram.h"

#include <stdexcept>

#include "platform/svcmgr/ServiceHost.h"
#include "service/host/HttpsService.h"
#include "service/host/ServerMethods.h"
#include "service/host/ServiceLimits.h"
#include "service/session/SessionSettings.h"
#include "service/systemdb/Secrets.h"
#include "service/systemdb/SystemDatabase.h"
#include "service/systemdb/VersionReader.h"

namespace ovisto {

// Initialisation follows declaration order. limits_ comes first, so a bad variable throws before
// any database is opened. minVersion_ reads versionInfo_ only after data_'s start-up has filled
// it.
OvistoService::OvistoService()
    : limits_(ServiceLimitsFromEnvironment()),
      data_(StartupSteps()),
      minVersion_(BDMinVersionText(versionInfo_)),
      erpAttachments_(ErpPoolSettings(limits_)),
      frame_{data_, minVersion_, data_.DataRoot() / "sql", ErpConnectionSettings(limits_),
             &erpAttachments_},
      sessionMethods_(SessionMethodsContext{
          data_,
          [this](const std::function<void(fb::Database&)>& use) {
            // Checked on every use, because the session methods may be called whether or not the
            // system database was opened.
            if (!systemDatabase_)
              throw std::runtime_error("La base de datos de sistema no está disponible");
            systemDatabase_->WithConnection(use);
          },
          data_.Ini(), productVersion_, minVersion_, ErpConnectionSettings(limits_),
          SessionMethodsSettingsFromEnvironment()}) {
  // For example, 100 MB becomes a limit of 100,000,000 bytes.
  data_.SetLogCopyLimit(limits_.logCopiesMegabytes * 1'000'000);
}

OvistoService::~OvistoService() {
  // The system database writes through the data module and uses its ini file: it goes first.
  data_.SetDebugGate(nullptr);
  systemDatabase_.reset();
}

TOvistoData::StartupSteps OvistoService::StartupSteps() {
  TOvistoData::StartupSteps steps;
  steps.getVersionInfo = [this](TOvistoData& data) {
    TVersionValues values = FGetVersionInfo(versionInfo_, data);
    data.systemDatabaseVersion = values.sistema;
    data.minimumErpDatabaseVersion = values.minimaBD;
    if (values.producto) data.productVersion = *values.producto;
    // The same optional is kept for the session methods, which read productVersion_ by reference.
    productVersion_ = values.producto;
  };
  steps.openSystemDatabase = [this](TOvistoData& data) {
    SystemDatabaseOptions options;
    options.defaultFolder = data.DefaultSystemDatabaseFolder();
    options.admin = AdminConnectionSettings();
    options.buildVersion = data.systemDatabaseVersion;
    options.log = &data;
    systemDatabase_ = std::make_unique<SystemDatabase>(data.Ini(), std::move(options));
    SystemDatabase& database = *systemDatabase_;
    // Reads Server\Debug from the configuration on each call, so changing it takes effect without
    // a restart.
    data.SetDebugGate(
        [&database] { return database.Config().ReadBoolean("Server\\Debug", false); });
    return database.FOpenBDOvisto();
  };
  return steps;
}

void OvistoService::Run(svcmgr::PidFile* pidFile) {
  TOvistoConfig config;
  // These callbacks use the system database opened while data_ was built.
  config.openConfig = [this] { systemDatabase_->OpenConfig(); };
  config.readInteger = [this](const std::string& key, int fallback) {
    return systemDatabase_->Config().ReadInteger(key, fallback);
  };
  // The registry is built only when TOvisto configures HTTPS.
  config.serverMethods = [this] { return OvistoServerMethodRegistry(sessionMethods_, frame_); };
  TOvisto ovisto(data_, config, TOvistoSettings{});
  // Blocks until the service is stopped; the TOvisto destructor then stops the server.
  svcmgr::RunService(ovisto, pidFile);
}

}  // namespace ovisto
