/*
 * Constructs the service data module: the shared form first, then the log as a member, then the
 * optional start-up steps in order. The log therefore already exists when either step runs and can
 * receive their records.
 */
#include "service/data/DataModule.h"

namespace ovisto {

TOvistoData::TOvistoData(StartupSteps steps, TVistaPaths* paths)
    : TOvistoDataForm(paths), log_(LogFolder(), LogFileName(), UpperProductWord()) {
  if (steps.getVersionInfo) steps.getVersionInfo(*this);
  if (steps.openSystemDatabase) steps.openSystemDatabase(*this);
}

TOvistoData::~TOvistoData() = default;

void TOvistoData::WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                           std::string_view text) noexcept {
  log_.WriteLog(level, user, origin, text);
}

}  // namespace ovisto
