#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fb/ConnectionSettings.h"
#include "platform/fb/Database.h"
#include "service/systemdb/UpgradeScripts.h"
#include "shared/log/LogWriter.h"
#include "shared/systemdb/ConfigStore.h"
#include "shared/version/Version.h"

namespace ovisto {

namespace rtl {
class IniFile;
}

// The service's system database OVISTO.SISTEMA.FDB: found through the ini file, created when
// its file does not exist, brought up to the build's schema version, kept attached for the
// life of the process, and the configuration store over its CONFIG table.
struct SystemDatabaseOptions {
  // The data root's "\data" folder: used (and written to the ini file) when the ini file does
  // not name one.
  std::filesystem::path defaultFolder;
  // Put before the file path to reach the server: "host:" or "host/port:".
  std::string serverPrefix = "127.0.0.1:";
  // The database administrator (a setting: its password is never logged).
  fb::ConnectionSettings admin;
  // "BDSistemaVersion" of the build: the schema version UpdateDB brings the database to.
  TVersion buildVersion{1, 0, 1, 0};
  // The upgrade scripts; empty means those of this build (TFScriptsDB with SeedPassword()).
  std::function<std::vector<TUpgradeScript>()> scripts;
  // Where its records go (user and origin "Sistema"); none when null. Must outlive the object.
  LogWriter* log = nullptr;
};

class SystemDatabase {
 public:
  static constexpr std::string_view kFileName = "OVISTO.SISTEMA.FDB";
  static constexpr std::string_view kIniSection = "Sistema";
  static constexpr std::string_view kIniKey = "RutaBDSistema";

  // `ini` must outlive this object.
  SystemDatabase(rtl::IniFile& ini, SystemDatabaseOptions options);
  SystemDatabase(const SystemDatabase&) = delete;
  SystemDatabase& operator=(const SystemDatabase&) = delete;

  // Start-up: attaches the database named by the ini file, creating it first when its file
  // does not exist (one attempt per object), runs UpdateDB and OpenConfig. True when the
  // database is attached. Failures are logged, never raised.
  bool FOpenBDOvisto();
  // Runs the upgrade scripts whose number lies above the stored version, in number order.
  void UpdateDB();
  // Opens the configuration store on the database; a failure is logged.
  void OpenConfig();

  // Where the database is ("/var/lib/.../data/OVISTO.SISTEMA.FDB") and how the server is asked
  // for it ("127.0.0.1:/var/lib/..."), as of the last FOpenBDOvisto.
  std::filesystem::path DatabaseFile() const;
  std::string DatabaseName() const;
  bool IsConnected() const;

  TConfigStore& Config() { return config_; }

  // Runs `use` with the attached database while holding the connection's lock (callers open
  // their own short transaction inside). Attaches again first when the start-up open failed or
  // the connection was lost. Throws fb::DbError when the database cannot be attached, and
  // std::logic_error before the first FOpenBDOvisto.
  template <typename Use>
  decltype(auto) WithConnection(Use&& use) {
    std::lock_guard lock(mutex_);
    fb::Database& database = ConnectedDatabase();
    try {
      return std::forward<Use>(use)(database);
    } catch (...) {
      DropIfConnectionLost();
      throw;
    }
  }

 private:
  bool OpenLocked();
  // Sets databaseFile_ and databaseName_ from the ini file (writing the default when missing).
  void ResolveDatabaseName();
  bool FCreaBDOvisto();
  void UpdateDBLocked();
  void OpenConfigLocked();
  TVersion ReadStoredVersion();
  void RunScript(const TUpgradeScript& script, const TVersion& version);
  fb::Database& ConnectedDatabase();
  void DropIfConnectionLost() noexcept;
  void Log(LogLevel level, std::string_view text) const;

  rtl::IniFile& ini_;
  SystemDatabaseOptions options_;
  mutable std::mutex mutex_;
  std::filesystem::path databaseFile_;
  std::string databaseName_;
  fb::Database database_;
  bool creationTried_ = false;  // the database is created at most once per process
  TConfigStore config_;
};

// The script that makes the tables of a new system database
// (service/systemdb/sql/OVISTO.SISTEMA.sql), for test fixtures too. It holds no CREATE DATABASE:
// create the database (default character set WIN1252) and run it on that.
std::string_view SystemDatabaseCreationScript();

}  // namespace ovisto
