#pragma once

#include <functional>
#include <string_view>

#include "shared/data/DataModuleForm.h"
#include "shared/log/LogFile.h"

namespace ovisto {

// The service's data module: the shared form (names, folders, ini file, version values) with
// the service's log, which rotates its file. One instance per process, created first at
// start-up.
class TOvistoData : public TOvistoDataForm {
 public:
  // What the system-database layer does at construction, in this order: fill the three
  // version values (FGetVersionInfo), then open, create or upgrade the system database
  // (FOpenBDOvisto; its result is not used here). Either may be empty.
  struct StartupSteps {
    std::function<void(TOvistoData&)> getVersionInfo;
    std::function<bool(TOvistoData&)> openSystemDatabase;
  };

  // Builds the shared form through `paths` (the process-wide instance by default), opens the
  // log (creating the log folder), then runs the start-up steps. Raises nothing of its own.
  explicit TOvistoData(StartupSteps steps = {}, TVistaPaths* paths = nullptr);
  ~TOvistoData() override;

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

  const std::filesystem::path& LogFilePath() const { return log_.Path(); }

 private:
  LogFile log_;
};

}  // namespace ovisto
