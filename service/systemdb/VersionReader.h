#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/log/LogWriter.h"
#include "shared/version/Version.h"
#include "shared/version/VersionInfoReader.h"

namespace ovisto {

// The three version values the service takes from its own version block.
struct TVersionValues {
  TVersion sistema{1, 0, 0, 0};      // "BDSistemaVersion": schema the build expects
  TVersion minimaBD{6, 4, 0, 0};     // "BDMinVersion": oldest ERP database accepted
  std::optional<TVersion> producto;  // "ProductVersion"; empty when it could not be read
};

// Enables `versionInfo` (the running program's block unless it names another file) and reads
// "BDSistemaVersion", "BDMinVersion" and "ProductVersion", each split at its dots into four
// integers. Writes the level-2 record of the system-database version. On any failure the
// system-database version falls back to 1.0.0.0 and the minimum ERP version to 6.4.0.0, each
// followed by the level-0 record "TOvistoData::FGetVersionInfo <message>"; the product version
// keeps what was read before the failure. Raises nothing.
TVersionValues FGetVersionInfo(TAppVersionInfo& versionInfo, LogWriter& log);

// The "BDMinVersion" text as `versionInfo` holds it when asked (empty when the block or the value
// is missing): the ERP version check reads it at each check and handles a text that is no
// version itself. `versionInfo` must outlive the function and be set up (FGetVersionInfo).
std::function<std::string()> BDMinVersionText(const TAppVersionInfo& versionInfo);

}  // namespace ovisto
