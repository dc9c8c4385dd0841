#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "console/ConsoleLog.h"
#include "platform/fb/ConnectionSettings.h"
#include "platform/fb/Database.h"
#include "platform/svcmgr/ServiceController.h"
#include "shared/data/DataModuleForm.h"
#include "shared/systemdb/AdminConnection.h"
#include "shared/systemdb/ConfigStore.h"
#include "shared/version/VersionInfoReader.h"

class QWidget;

namespace ovisto {
class TVistaPaths;
}

namespace ovisto::console {

// The console's data module: the form it shares with the service (names, folders, ini file,
// version values) with the console's own members: its log writer (appends to the service's
// log file, never rotates it), the system database BDOvistoSIS (opened, never created), the
// configuration store OvistoConfig, the ERP database of the administrator login AlmacenBD and
// the control of the installed service.
//
// One instance per program, created first at start-up and used on the window thread; WriteLog,
// GetServiceStatus and the service controller may be used from any thread.
class TOvistoData : public TOvistoDataForm {
 public:
  struct Options {
    TVistaPaths* paths = nullptr;  // the process-wide special folders when null
    // The control of the installed service; made from the environment when null
    // (svcmgr::ServiceControllerSettingsFromEnvironment with the service's program beside the
    // console's and the pid file "OvistoSVC.pid" in the data root).
    std::unique_ptr<svcmgr::ServiceController> serviceController;
    // The database administrator (a setting: its password is never logged).
    fb::ConnectionSettings admin = AdminConnectionSettings();
    // Put before the system database's file to reach the server.
    std::string serverPrefix = "127.0.0.1:";
  };

  // The shared constructor, then the console's log, FGetVersionInfo and FOpenBDOvisto.
  // A missing system database is logged, never raised.
  explicit TOvistoData(Options options);
  ~TOvistoData() override;

  // The three version values of the console's own version block; no record on success.
  void FGetVersionInfo();
  // Closes BDOvistoSIS, names it from the ini file (writing the default folder there when the
  // ini file names none) and opens it; true when it is open. Database errors are logged and
  // answer false; the database is never created.
  bool FOpenBDOvisto();
  // Open the configuration store on the system database / commit it; failures are logged.
  void OpenConfig();
  void SaveConfig();

  void WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                std::string_view text) noexcept override;

  // "major.minor.release.build" of the installed service's program file; empty when it cannot
  // be read.
  std::string GetServiceVersion();
  // The service's state as its number (svcmgr::ServiceState): 0 when it cannot be read.
  int GetServiceStatus();

  // Opens the ERP database `path` (on `ip` unless that is local: empty, "0.0.0.0" or
  // "127.0.0.1") as AlmacenBD and asks for the ERP administrator's password (TFLogin, modal,
  // over `parent`). True when the password is right; throws "Únicamete se permite el acceso
  // al Administrador" when the dialog is cancelled, and fb::DbError when the database cannot
  // be opened. AlmacenBD stays open after the call.
  bool LoginAlmacen(const std::string& ip, const std::string& path, QWidget* parent = nullptr);
  // The connection string LoginAlmacen opens for a connection's IP and path.
  static std::string ErpConnectionString(const std::string& ip, const std::string& path);

  TConfigStore& OvistoConfig() { return config_; }
  fb::Database& BDOvistoSIS() { return bdOvistoSis_; }
  // The system database's connection string, as of the last FOpenBDOvisto (empty before).
  const std::string& SystemDatabaseName() const { return systemDatabaseName_; }
  fb::Database& AlmacenBD() { return almacenBd_; }
  TAppVersionInfo& VersionInfo() { return versionInfo_; }
  svcmgr::ServiceController& ServiceControl() { return *serviceController_; }
  const std::filesystem::path& LogFilePath() const { return log_.Path(); }

 private:
  void LogSystem(std::string_view text);

  const fb::ConnectionSettings admin_;
  const std::string serverPrefix_;
  ConsoleLog log_;
  std::unique_ptr<svcmgr::ServiceController> serviceController_;
  TAppVersionInfo versionInfo_;
  std::string systemDatabaseName_;
  fb::Database bdOvistoSis_;
  TConfigStore config_;
  fb::Database almacenBd_;
};

}  // namespace ovisto::console
