/*
 * Manages the service's Firebird system database. It resolves the file path from the ini file and
 * attaches with the admin settings. When the file is missing, it creates the database from the
 * embedded script. It then runs pending upgrade scripts in version order and opens the config
 * object on the database. One mutex guards the connection and the resolved names: the public
 * wrappers take it and call the Locked helpers. Failures while opening, creating, upgrading and
 * opening the config are logged rather than thrown, and only the open reports them, as false.
 */
#include "service/systemdb/SystemDatabase.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/fb/DbError.h"
#include "platform/fb/Script.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "platform/rtl/IniFile.h"
#include "service/systemdb/EmbeddedSql.h"
#include "service/systemdb/Secrets.h"
#include "service/systemdb/ServerFolder.h"

namespace ovisto {
namespace {

// Sweep interval given to the server when the database file is created.
constexpr int kSweepInterval = 5000;

// Server status codes that mean the attachment itself is gone.
constexpr std::int64_t kConnectionLostCodes[] = {
    335544721,  // network_error: unable to complete network request
    335544726,  // net_read_err
    335544727,  // net_write_err
    335544741,  // lost_db_connection
    335544856,  // att_shutdown
};

// Only a missing file justifies creating the database: the open also fails with the I/O
// error when the file is there but unreadable, and it fails otherwise when the server is down
// or refuses the login. The server runs on this machine, so the file can be looked at.
bool FileIsAbsent(const std::filesystem::path& file) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and does not lead
  // to creation. Any other lookup error gives a type other than not_found, and so false.
  const auto status = std::filesystem::symlink_status(file, ec);
  return status.type() == std::filesystem::file_type::not_found;
}

// Pairs a script with the version parsed from its name, so sorting needs no second parse. The
// pointer refers into the local scripts vector and is valid only while that vector lives.
struct ScriptToRun {
  const TUpgradeScript* script;
  TVersion version;
};

}  // namespace

std::string_view SystemDatabaseCreationScript() {
  return EmbeddedSql("OVISTO.SISTEMA.sql");
}

SystemDatabase::SystemDatabase(rtl::IniFile& ini, SystemDatabaseOptions options)
    : ini_(ini), options_(std::move(options)), config_(options_.admin) {
  if (!options_.scripts) {
    // Without an injected provider, the scripts come from TFScriptsDB with the seed password. They
    // are built only when an upgrade is actually needed, because only UpdateDBLocked calls this.
    options_.scripts = [] { return TFScriptsDB(SeedPassword()).Scripts(); };
  }
}

void SystemDatabase::Log(LogLevel level, std::string_view text) const {
  // With no log writer set, messages are dropped.
  if (options_.log != nullptr) options_.log->WriteLog(level, kLogSystem, kLogSystem, text);
}

std::filesystem::path SystemDatabase::DatabaseFile() const {
  std::lock_guard lock(mutex_);
  return databaseFile_;
}

std::string SystemDatabase::DatabaseName() const {
  std::lock_guard lock(mutex_);
  return databaseName_;
}

bool SystemDatabase::IsConnected() const {
  std::lock_guard lock(mutex_);
  return database_.IsConnected();
}

void SystemDatabase::ResolveDatabaseName() {
  const std::string defaultFolder = options_.defaultFolder.string();
  std::string folder;
  // The first run writes the default folder into the ini file, so later runs read the same folder
  // from there.
  if (ini_.ValueExists(kIniSection, kIniKey)) {
    folder = ini_.ReadString(kIniSection, kIniKey, defaultFolder);
  } else {
    folder = defaultFolder;
    ini_.WriteString(kIniSection, kIniKey, folder);
  }
  databaseFile_ = std::filesystem::path(folder) / kFileName;
  databaseName_ = options_.serverPrefix + databaseFile_.string();
}

bool SystemDatabase::FOpenBDOvisto() {
  std::lock_guard lock(mutex_);
  return OpenLocked();
}

bool SystemDatabase::OpenLocked() {
  try {
    // The previous attachment is dropped first, so a failed open leaves the object unconnected
    // rather than attached under the previous name.
    database_ = fb::Database();
    ResolveDatabaseName();
    try {
      database_ = fb::Database::Attach(databaseName_, options_.admin);
    } catch (const fb::DbError& error) {
      // Creation is tried at most once per object, and only for an I/O error on an absent file.
      // Any other error, a file that is present, or a second attempt is rethrown to the outer
      // handler and reported as false.
      if (!error.HasGdsCode(fb::gds::kIoError) || !FileIsAbsent(databaseFile_) || creationTried_) {
        throw;
      }
      creationTried_ = true;
      Log(LogLevel::Error,
          "La base de datos de Ovisto aún no existe. Inicie el servicio Ovisto por primera "
          "vez para crearla");
      Log(LogLevel::Error, error.what());
      Log(LogLevel::Error, "Intentando crearla");
      if (!FCreaBDOvisto()) return false;
      // FCreaBDOvisto closes its own connection, so the new file is attached again here.
      database_ = fb::Database::Attach(databaseName_, options_.admin);
    }
  } catch (const std::exception& error) {
    database_ = fb::Database();
    Log(LogLevel::Error, std::string("TOvistoData::FOpenBDOvisto ") + error.what());
    return false;
  }
  // Upgrade and config opening run only after a successful attach, still under the lock. Their
  // failures are logged and do not change the true result.
  UpdateDBLocked();
  OpenConfigLocked();
  return true;
}

bool SystemDatabase::FCreaBDOvisto() {
  fb::Database created;
  try {
    // Missing folders are made and handed to the server account before the server is asked to
    // create the file in them.
    CreateFolderForServer(databaseFile_.parent_path());
    created = fb::Database::Create(
        databaseName_, options_.admin,
        fb::CreateOptions{.defaultCharset = "WIN1252", .sweepInterval = kSweepInterval});
    fb::RunScript(created, SystemDatabaseCreationScript());
    created.Close();
    return true;
  } catch (const std::exception& error) {
    Log(LogLevel::Error, std::string("TOvistoData::FCreaBDOvisto ") + error.what());
  }
  // A file without its tables would open next time and never be completed: remove it, so
  // that the next start creates it again.
  if (created.IsConnected()) {
    try {
      created.Drop();
    } catch (const std::exception& error) {
      Log(LogLevel::Error, std::string("TOvistoData::FCreaBDOvisto ") + error.what());
    }
  }
  return false;
}

void SystemDatabase::UpdateDB() {
  std::lock_guard lock(mutex_);
  UpdateDBLocked();
}

TVersion SystemDatabase::ReadStoredVersion() {
  TVersion stored(0, 0, 0, 1);
  try {
    fb::Transaction transaction(database_, {.readOnly = true});
    {
      fb::Statement select(transaction,
                           "SELECT V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION FROM APP_VERSION");
      select.Execute();
      if (select.Fetch()) {
        stored = TVersion(static_cast<std::int32_t>(select[0].AsInt64()),
                          static_cast<std::int32_t>(select[1].AsInt64()),
                          static_cast<std::int32_t>(select[2].AsInt64()),
                          static_cast<std::int32_t>(select[3].AsInt64()));
      }
      select.Close();
    }
    transaction.Commit();
  } catch (const std::exception&) {
    // No table or no row: a database that has run no script yet.
  }
  return stored;
}

void SystemDatabase::UpdateDBLocked() {
  if (!database_.IsConnected()) return;
  const TVersion stored = ReadStoredVersion();
  // Both sides are compared through ToNumber(3). A database newer than the build is kept unchanged
  // with a warning; an equal one needs nothing.
  const std::int32_t storedKey = stored.ToNumber(3);
  const std::int32_t buildKey = options_.buildVersion.ToNumber(3);
  if (buildKey <= storedKey) {
    if (buildKey < storedKey) {
      Log(LogLevel::Warning, "La versión de la base de datos de sistema (" + stored.ToString() +
                                 ") es posterior a la de este programa (" +
                                 options_.buildVersion.ToString() + "); se conserva sin cambios");
    }
    return;
  }

  try {
    const std::vector<TUpgradeScript> scripts = options_.scripts();
    std::vector<ScriptToRun> pending;
    for (const TUpgradeScript& script : scripts) {
      auto version = ScriptVersion(script.name);
      // Every name is parsed before anything runs, so one invalid name stops the whole upgrade
      // with no script executed.
      if (!version) throw std::invalid_argument("nombre de script no válido: " + script.name);
      if (version->ToNumber(3) > storedKey) pending.push_back({&script, std::move(*version)});
    }
    // stable_sort keeps the provider's order among scripts with equal keys.
    std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
      return a.version.ToNumber(3) < b.version.ToNumber(3);
    });
    // Scripts run one by one. If one throws, the later ones are skipped, while those already
    // finished have committed their version row, so the next upgrade starts after them.
    for (const ScriptToRun& item : pending) {
      Log(LogLevel::Information, "Ejecutando script " + item.script->name);
      RunScript(*item.script, item.version);
    }
  } catch (const std::exception& error) {
    Log(LogLevel::Error, "Ha habido un problema actualizando la base de datos a la nueva versión");
    Log(LogLevel::Error, error.what());
  }
}

void SystemDatabase::RunScript(const TUpgradeScript& script, const TVersion& version) {
  // The schema SQL runs on its own, outside the transaction below. The data SQL, data step and
  // version row then commit together, so the stored version moves only when the data part
  // succeeds.
  if (!script.schemaSql.empty()) fb::RunScript(database_, script.schemaSql);

  fb::Transaction transaction(database_);
  if (!script.dataSql.empty()) fb::ExecuteScript(transaction, script.dataSql);
  if (script.dataStep) script.dataStep(transaction);
  transaction.ExecuteImmediate("DELETE FROM APP_VERSION");
  fb::Statement insert(transaction,
                       "INSERT INTO APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION) "
                       "VALUES (:V_MAYOR, :V_MENOR, :V_RELEASE, :V_COMPILACION)");
  insert.SetInt32("V_MAYOR", version.major);
  insert.SetInt32("V_MENOR", version.minor);
  insert.SetInt32("V_RELEASE", version.release);
  insert.SetInt32("V_COMPILACION", version.build);
  insert.Execute();
  transaction.Commit();

  // finishStep runs after the commit, on the database itself, and writes through this object's
  // log.
  if (script.finishStep) {
    script.finishStep(database_,
                      [this](LogLevel level, std::string_view text) { Log(level, text); });
  }
}

void SystemDatabase::OpenConfig() {
  std::lock_guard lock(mutex_);
  OpenConfigLocked();
}

void SystemDatabase::OpenConfigLocked() {
  try {
    // A failure here is only logged; the system database stays attached.
    config_.Open(databaseName_);
  } catch (const std::exception& error) {
    Log(LogLevel::Error, std::string("TOvistoData::OpenConfig ") + error.what());
  }
}

// Takes no lock of its own. After DropIfConnectionLost has cleared the handle, it reattaches on
// demand. Before the first open the name is empty, and it throws std::logic_error.
fb::Database& SystemDatabase::ConnectedDatabase() {
  if (databaseName_.empty()) {
    throw std::logic_error("la base de datos de sistema aún no se ha abierto");
  }
  if (!database_.IsConnected()) database_ = fb::Database::Attach(databaseName_, options_.admin);
  return database_;
}

// Meant for use inside a catch block: the bare throw rethrows the exception being handled, and
// with none active it calls std::terminate. Only a DbError that carries a listed lost-connection
// code clears the handle, so that ConnectedDatabase attaches anew. Any other exception is
// swallowed, leaving the connection as it was.
void SystemDatabase::DropIfConnectionLost() noexcept {
  try {
    throw;
  } catch (const fb::DbError& error) {
    for (std::int64_t code : kConnectionLostCodes) {
      if (error.HasGdsCode(code)) {
        database_ = fb::Database();
        return;
      }
    }
  } catch (...) {
  }
}

}  // namespace ovisto
