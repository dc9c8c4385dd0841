/*
 * Holds the console's shared services. The constructor sets up the log, the service controller,
 * the configuration store, the NoIP password store and a two-thread pool. It then reads the
 * version resources and attaches the system database, whose folder comes from the ini file.
 * Windows ask it for the service's state and version, log in to ERP databases through
 * LoginAlmacen, and start the external-address lookup, which may be followed by a NoIP update on a
 * pool thread. Those threads share externalIp_ and lastUpdatedIp_ under addressMutex_. The
 * destructor sets stopping_ and waits for them.
 */
#include "console/DataModule.h"

#include <QThreadPool>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "console/ExternalIpTask.h"
#include "console/LoginDialog.h"
#include "console/ServiceSettings.h"
#include "platform/fb/DbError.h"
#include "platform/rtl/FileIo.h"
#include "shared/SpecialFolders.h"

namespace ovisto::console {

namespace {

constexpr std::string_view kIniSection = "Sistema";
constexpr std::string_view kIniKey = "RutaBDSistema";
constexpr std::string_view kMissingDatabase =
    "La base de datos de Ovisto aún no existe. Inicie el servicio Ovisto por primera vez para "
    "crearla";
constexpr std::string_view kAdministratorOnly = "Únicamete se permite el acceso al Administrador";

// "<user app data>/Corvane/Ovisto/noip.key": a folder of the console's account only.
std::filesystem::path DefaultKeyFile(TVistaPaths* paths) {
  // A null paths pointer means the process-wide instance.
  const TVistaPaths& vista = paths != nullptr ? *paths : TVistaPaths::GetInstance();
  const std::string folder = vista.GetAppDataPath();
  // Without an app-data folder, the key file path stays empty.
  if (folder.empty()) return {};
  return std::filesystem::path(folder + vista.GetSubPath()) / "noip.key";
}

std::unique_ptr<svcmgr::ServiceController> ControllerFromEnvironment(const TOvistoDataForm& form) {
  return svcmgr::MakeServiceController(svcmgr::ServiceControllerSettingsFromEnvironment(
      form.ProgramFolder() / "OvistoSVC", form.DataRoot() / "OvistoSVC.pid"));
}

}  // namespace

TOvistoData::TOvistoData(Options options)
    : TOvistoDataForm(options.paths),
      admin_(std::move(options.admin)),
      serverPrefix_(std::move(options.serverPrefix)),
      outside_(std::move(options.outside)),
      log_(LogFolder(), LogFileName()),
      serviceController_(options.serviceController ? std::move(options.serviceController)
                                                   : ControllerFromEnvironment(*this)),
      config_(admin_),
      noIpPassword_(options.keyFile.empty() ? DefaultKeyFile(options.paths) : options.keyFile,
                    std::string(kConfigNoIpPass)),
      pool_(std::make_unique<QThreadPool>()) {
  // At most two pool tasks run at once; further ones wait in the pool's queue.
  pool_->setMaxThreadCount(2);
  // The gate reads the debug setting each time a level-5 record is written, so a change applies
  // without a restart.
  log_.SetDebugGate(
      [this] { return config_.ReadBoolean(kConfigServerDebug, kDefaultServerDebug); });
  FGetVersionInfo();
  FOpenBDOvisto();
}

TOvistoData::~TOvistoData() {
  stopping_ = true;
  // Running lookups call back into this object, so they are awaited first; the gate is cleared
  // because it refers to config_.
  pool_->waitForDone();
  log_.SetDebugGate(nullptr);
}

void TOvistoData::LogSystem(std::string_view text) {
  WriteLog(LogLevel::Error, kLogSystem, kLogSystem, text);
}

void TOvistoData::WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                           std::string_view text) noexcept {
  log_.WriteLog(level, user, origin, text);
}

void TOvistoData::FGetVersionInfo() {
  try {
    versionInfo_.SetEnabled(true);
    systemDatabaseVersion = ParseDottedVersion(versionInfo_.QueryStringValue("BDSistemaVersion"));
    minimumErpDatabaseVersion = ParseDottedVersion(versionInfo_.QueryStringValue("BDMinVersion"));
    productVersion = ParseDottedVersion(versionInfo_.QueryStringValue("ProductVersion"));
  } catch (const std::exception& error) {
    const std::string record = std::string("TOvistoData::FGetVersionInfo ") + error.what();
    systemDatabaseVersion = TVersion(1, 0, 0, 0);
    LogSystem(record);
    minimumErpDatabaseVersion = TVersion(6, 4, 0, 0);
    LogSystem(record);
  }
}

bool TOvistoData::FOpenBDOvisto() {
  // Drops any earlier handle, so on failure the module holds no attached system database.
  bdOvistoSis_ = fb::Database();
  const std::string defaultFolder = DefaultSystemDatabaseFolder().string();
  std::string folder = defaultFolder;
  // The first run writes the default folder to the ini file; later runs use the stored folder,
  // which may differ from the default.
  if (Ini().ValueExists(kIniSection, kIniKey)) {
    folder = Ini().ReadString(kIniSection, kIniKey, defaultFolder);
  } else {
    try {
      Ini().WriteString(kIniSection, kIniKey, folder);
    } catch (const rtl::FileError& error) {
      // A data root this user may not write: the default folder is used all the same.
      LogSystem(std::string("TOvistoData::FOpenBDOvisto ") + error.what());
    }
  }
  // Kept so that OpenConfig later opens the same database.
  systemDatabaseName_ =
      serverPrefix_ + (std::filesystem::path(folder) / SystemDatabaseFileName()).string();
  try {
    bdOvistoSis_ = fb::Database::Attach(systemDatabaseName_, admin_);
    return true;
  } catch (const fb::DbError& error) {
    LogSystem(kMissingDatabase);
    LogSystem(error.what());
    // An I/O error is taken as the database not existing yet; any other error is logged with its
    // text.
    if (error.HasGdsCode(fb::gds::kIoError)) {
      LogSystem(kMissingDatabase);
    } else {
      LogSystem(std::string("TOvistoData::FOpenBDOvisto ") + error.what());
    }
    bdOvistoSis_ = fb::Database();
    return false;
  }
}

void TOvistoData::OpenConfig() {
  try {
    // A failure to open the store is only logged.
    config_.Open(systemDatabaseName_);
  } catch (const std::exception& error) {
    LogSystem(std::string("TOvistoData::OpenConfig ") + error.what());
  }
}

void TOvistoData::SaveConfig() {
  // Every write of the store is committed by itself: there is nothing left to commit.
  try {
    // Nothing is written here: the only effect is a log record when the store is not open.
    if (!config_.IsOpen()) throw std::runtime_error("la configuración no está abierta");
  } catch (const std::exception& error) {
    LogSystem(std::string("TOvistoData::SaveConfig ") + error.what());
  }
}

std::string TOvistoData::GetServiceVersion() {
  try {
    std::string path = serviceController_->ProgramPath().string();
    std::erase(path, '"');
    if (path.empty()) return {};
    TAppVersionInfo reader;
    reader.SetFileName(path);
    reader.SetEnabled(true);
    if (!reader.HasVersionInfo()) return {};
    return std::to_string(reader.GetFileVersionMajor()) + "." +
           std::to_string(reader.GetFileVersionMinor()) + "." +
           std::to_string(reader.GetFileVersionRelease()) + "." +
           std::to_string(reader.GetFileVersionBuild());
  } catch (const std::exception&) {
    // Any exception, like a file without version info, yields an empty string.
    return {};
  }
}

int TOvistoData::GetServiceStatus() {
  return static_cast<int>(serviceController_->Status());
}

std::string TOvistoData::ErpConnectionString(const std::string& ip, const std::string& path) {
  const bool local = ip.empty() || ip == "0.0.0.0" || ip == "127.0.0.1";
  return local ? path : ip + ":" + path;
}

bool TOvistoData::LoginAlmacen(const std::string& ip, const std::string& path, QWidget* parent) {
  // The previous ERP handle is dropped first, so after a failed attach almacenBd_ holds none, and
  // the attach error reaches the caller.
  almacenBd_ = fb::Database();
  almacenBd_ = fb::Database::Attach(ErpConnectionString(ip, path), admin_);
  TFLogin login(parent, almacenBd_);
  if (login.exec() == QDialog::Accepted) return true;
  // A refused or cancelled login becomes an exception, so callers handle every failure on one
  // path.
  throw std::runtime_error(std::string(kAdministratorOnly));
}

void TOvistoData::SetUpdateSearch(UpdateSearch search) {
  updateSearch_ = std::move(search);
}

void TOvistoData::CheckForUpdates(bool silent) {
  // Does nothing until SetUpdateSearch has installed a search.
  if (updateSearch_) updateSearch_(silent);
}

std::string TOvistoData::UserAgent() const {
  return "OvistoGUI/" + productVersion.ToString();
}

std::string TOvistoData::ExternalIP() const {
  const std::lock_guard lock(addressMutex_);
  return externalIp_;
}

void TOvistoData::SetExternalIP(std::string address) {
  const std::lock_guard lock(addressMutex_);
  externalIp_ = std::move(address);
}

std::string TOvistoData::LastUpdatedIP() const {
  const std::lock_guard lock(addressMutex_);
  return lastUpdatedIp_;
}

void TOvistoData::StartExternalIPTask(int mode) {
  std::function<void()> followUp;
  // Mode 2 gives the task a NoIP update as its follow-up; other modes only look up the address.
  if (mode == 2) followUp = [this] { UpdateNoIp(); };
  pool_->start(new TExternalIPTask(*this, std::move(followUp)));
}

void TOvistoData::WaitForTasks() {
  pool_->waitForDone();
}

NoIpResult TOvistoData::SendNoIpUpdate(const NoIpAccount& account) {
  // stopping_ is passed so that a request in progress can see the module ending.
  NoIpResult result =
      console::SendNoIpUpdate(outside_, account, ExternalIP(), UserAgent(), &stopping_);
  const bool answered =
      result.outcome == NoIpOutcome::Unchanged || result.outcome == NoIpOutcome::Changed;
  // Only a Changed or Unchanged answer that carries an address replaces the known external
  // address.
  if (answered && !result.address.empty()) SetExternalIP(result.address);
  return result;
}

void TOvistoData::UpdateNoIp() {
  // noIpMutex_ lets only one update run at a time, for example when two lookups finish close
  // together.
  const std::lock_guard lock(noIpMutex_);
  const std::string address = ExternalIP();
  // No request is sent when this address was already sent or tried last time.
  if (address == LastUpdatedIP()) return;
  NoIpResult result;
  try {
    NoIpAccount account;
    account.host = config_.ReadString(kConfigNoIpHost, "");
    account.user = config_.ReadString(kConfigNoIpUser, "");
    const auto password = noIpPassword_.Reveal(config_.ReadString(kConfigNoIpPass, ""));
    if (!password) throw std::runtime_error("no se puede leer la contraseña guardada");
    account.password = *password;
    result = SendNoIpUpdate(account);
  } catch (const std::exception& error) {
    // A password that cannot be read, or any other error, becomes a Failed result carrying the
    // error text.
    result = {NoIpOutcome::Failed, {}, error.what()};
  }
  const std::string message = NoIpMessage(result, ExternalIP());
  // Unchanged is not logged; Changed is logged as information and every other outcome as a
  // warning.
  switch (result.outcome) {
    case NoIpOutcome::Unchanged: break;
    case NoIpOutcome::Changed:
      WriteLog(LogLevel::Information, kLogSystem, kLogNone, message);
      break;
    default: WriteLog(LogLevel::Warning, kLogSystem, kLogNone, message); break;
  }
  const std::lock_guard addressLock(addressMutex_);
  // The current address, possibly just set from the answer, is recorded even after a failure, so
  // the same address is not tried again until it changes.
  lastUpdatedIp_ = externalIp_;
}

}  // namespace ovisto::console
