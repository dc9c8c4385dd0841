#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "console/ConsoleLog.h"
#include "console/NoIpUpdate.h"
#include "console/OutsideServices.h"
#include "console/PasswordProtection.h"
#include "platform/fb/ConnectionSettings.h"
#include "platform/fb/Database.h"
#include "platform/svcmgr/ServiceController.h"
#include "shared/data/DataModuleForm.h"
#include "shared/systemdb/AdminConnection.h"
#include "shared/systemdb/ConfigStore.h"
#include "shared/version/VersionInfoReader.h"

class QThreadPool;
class QWidget;

namespace ovisto {
class TVistaPaths;
}

namespace ovisto::console {

// The console's data module: the form it shares with the service (names, folders, ini file,
// version values) with the console's own members: its log writer (appends to the service's
// log file, never rotates it), the system database BDOvistoSIS (opened, never created), the
// configuration store OvistoConfig, the ERP database of the administrator login AlmacenBD,
// the control of the installed service, the server's public address (ExternalIP, looked up by
// tasks of its own pool) with the No-IP update, and the hook of the update search.
//
// One instance per program, created first at start-up and used on the window thread; WriteLog,
// GetServiceStatus, the service controller, the configuration store, the public address and
// the No-IP methods may be used from any thread. The destructor cuts running tasks short and
// waits for them.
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
    // The what-is-my-IP service and the No-IP host.
    OutsideServices outside = OutsideServicesFromEnvironment();
    // The key that seals the No-IP password; empty: "noip.key" in the user's data folder
    // ("<user app data>/Corvane/Ovisto").
    std::filesystem::path keyFile;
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

  // The update search (the updater installs it): silent at the first tick of
  // the main window's 5-second timer that finds the system database, interactive when the
  // operator asks. Does nothing while none is installed.
  using UpdateSearch = std::function<void(bool silent)>;
  void SetUpdateSearch(UpdateSearch search);
  bool HasUpdateSearch() const { return static_cast<bool>(updateSearch_); }
  void CheckForUpdates(bool silent);

  // The server's public address, as the last lookup or No-IP answer gave it (empty at first).
  std::string ExternalIP() const;
  void SetExternalIP(std::string address);
  // The address the last automatic No-IP update dealt with.
  std::string LastUpdatedIP() const;
  // Starts a public-address lookup (TExternalIPTask) on the module's pool and returns at once;
  // mode 2 runs UpdateNoIp after a lookup that got an address.
  void StartExternalIPTask(int mode);
  // The pool the module's tasks run on (the configuration dialog's manual No-IP update runs
  // there too, so that it ends before the module).
  QThreadPool& Pool() { return *pool_; }
  // Waits until the tasks started so far have ended.
  void WaitForTasks();
  // The automatic No-IP update with the account stored in CONFIG: skipped when the public
  // address is the one the last automatic update dealt with; the outcome is logged (user
  // "Sistema", origin "-"). Never throws.
  void UpdateNoIp();
  // Sends one No-IP update for `account` with ExternalIP as the address, and takes the address
  // No-IP answers as ExternalIP. Never throws; any thread.
  NoIpResult SendNoIpUpdate(const NoIpAccount& account);
  // Seals and opens the stored No-IP password.
  const TPasswordProtection& NoIpPassword() const { return noIpPassword_; }
  const OutsideServices& Outside() const { return outside_; }
  // "OvistoGUI/<product version>": the User-Agent of the outside requests.
  std::string UserAgent() const;
  // Set while the module is being destroyed: running requests end early.
  const std::atomic<bool>& Stopping() const { return stopping_; }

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
  const OutsideServices outside_;
  ConsoleLog log_;
  std::unique_ptr<svcmgr::ServiceController> serviceController_;
  TAppVersionInfo versionInfo_;
  std::string systemDatabaseName_;
  fb::Database bdOvistoSis_;
  TConfigStore config_;
  fb::Database almacenBd_;
  TPasswordProtection noIpPassword_;
  UpdateSearch updateSearch_;
  mutable std::mutex addressMutex_;
  std::string externalIp_;
  std::string lastUpdatedIp_;
  std::mutex noIpMutex_;  // one automatic update at a time
  std::atomic<bool> stopping_{false};
  std::unique_ptr<QThreadPool> pool_;
};

}  // namespace ovisto::console
