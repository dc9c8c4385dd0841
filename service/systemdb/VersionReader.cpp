/*
 * Reads the three version texts from the build's version block and parses each into a TVersion,
 * logging the system-database text first. Any failure in a read or parse falls into one catch that
 * puts back fixed fallbacks, and BDMinVersionText returns a reader that fetches the
 * minimum-version text again at each call.
 */
#include "service/systemdb/VersionReader.h"

#include <exception>
#include <string>

#include "platform/rtl/IntConvert.h"

namespace ovisto {
TVersionValues FGetVersionInfo(TAppVersionInfo& versionInfo, LogWriter& log) {
  TVersionValues values;
  try {
    versionInfo.SetEnabled(true);
    const std::string sistema = versionInfo.QueryStringValue("BDSistemaVersion");
    log.WriteLog(LogLevel::Information, kLogSystem, kLogSystem,
                 "La versión de la bbdd de sistema Ovisto es: " + sistema);
    values.sistema = ParseDottedVersion(sistema);
    values.minimaBD = ParseDottedVersion(versionInfo.QueryStringValue("BDMinVersion"));
    values.producto = ParseDottedVersion(versionInfo.QueryStringValue("ProductVersion"));
  } catch (const std::exception& error) {
    const std::string record = std::string("TOvistoData::FGetVersionInfo ") + error.what();
    // The fallback replaces `sistema` even when that value was read, so a bad "BDMinVersion" after
    // a good "BDSistemaVersion" still leaves 1.0.0.0.
    values.sistema = TVersion(1, 0, 0, 0);
    log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem, record);
    values.minimaBD = TVersion(6, 4, 0, 0);
    log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem, record);
  }
  return values;
}

std::function<std::string()> BDMinVersionText(const TAppVersionInfo& versionInfo) {
  return [&versionInfo] { return versionInfo.QueryStringValue("BDMinVersion"); };
}

}  // namespace ovisto
