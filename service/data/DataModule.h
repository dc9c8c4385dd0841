#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/IniFile.h"
#include "shared/log/LogFile.h"
#include "shared/log/LogWriter.h"
#include "shared/version/Version.h"

namespace ovisto {

class TVistaPaths;

// The service's data module: fixed names, the folder tree below the common application-data
// folder (the data root), the log writers and the three version values. One instance per
// process, created first at start-up.
class TOvistoData : public LogWriter {
 public:
  // What the system-database layer does at construction, in this order: fill the three
  // version values (FGetVersionInfo), then open, create or upgrade the system database
  // (FOpenBDOvisto; its result is not used here). Either may be empty.
  struct StartupSteps {
    std::function<void(TOvistoData&)> getVersionInfo;
    std::function<bool(TOvistoData&)> openSystemDatabase;
  };

  // Resolves the folders through `paths` (the process-wide instance by default), creates the
  // product folder, the certificate folder and the log folder, opens the log, then runs the
  // start-up steps. Raises nothing of its own.
  explicit TOvistoData(StartupSteps steps = {}, TVistaPaths* paths = nullptr);
  ~TOvistoData() override;
  TOvistoData(const TOvistoData&) = delete;
  TOvistoData& operator=(const TOvistoData&) = delete;

  // One record of the log (WriteLogBD adds the connection to the origin); never throws.
  // Level Debug is written only while the debug gate answers true.
  void WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                std::string_view text) noexcept override;

  // The "Server\Debug" setting, read on every level-5 record.
  void SetDebugGate(std::function<bool()> gate) { log_.SetDebugGate(std::move(gate)); }
  // Log records carry '/' between day, month and year until the first server-methods
  // module exists, '-' from then on.
  void UseServiceDateSeparator() { log_.SetDateSeparator('-'); }
  // Bytes the rotated copies of the log may take together (OVISTO_LOG_COPIES_MB).
  void SetLogCopyLimit(std::uintmax_t bytes) { log_.SetCopyLimit(bytes); }

  const std::string& ProductCode() const { return productCode_; }            // "OVST"
  const std::string& UpperProductWord() const { return upperProductWord_; }  // "OVISTO"
  const std::string& ProductWord() const { return productWord_; }            // "Ovisto"
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  const std::filesystem::path& DataRoot() const { return dataRoot_; }
  rtl::IniFile& Ini() { return ini_; }  // data root/OVST.ini; safe from any thread
  const std::string& SystemDatabaseFileName() const { return systemDatabaseFileName_; }
  const std::filesystem::path& DefaultSystemDatabaseFolder() const {
    return defaultSystemDatabaseFolder_;
  }
  const std::filesystem::path& CertificateFolder() const { return certificateFolder_; }
  const std::filesystem::path& LogFolder() const { return logFolder_; }
  const std::filesystem::path& LogFilePath() const { return log_.Path(); }

  // Set by the version reader at start-up, read-only afterwards.
  TVersion productVersion;
  TVersion systemDatabaseVersion;
  TVersion minimumErpDatabaseVersion;

 private:
  struct Folders;
  TOvistoData(const Folders& folders, StartupSteps steps);

  const std::string productCode_;
  const std::string upperProductWord_;
  const std::string productWord_;
  std::filesystem::path programFolder_;
  std::filesystem::path dataRoot_;
  rtl::IniFile ini_;
  std::string systemDatabaseFileName_;
  std::filesystem::path defaultSystemDatabaseFolder_;
  std::filesystem::path certificateFolder_;
  std::filesystem::path logFolder_;
  LogFile log_;
};

}  // namespace ovisto
