#include "service/systemdb/VersionReader.h"

#include <exception>
#include <string>

#include "platform/rtl/IntConvert.h"

namespace ovisto {
namespace {

constexpr std::string_view kSistema = "Sistema";

}  // namespace

TVersionValues FGetVersionInfo(TAppVersionInfo& versionInfo, const LogFunction& log) {
  TVersionValues values;
  try {
    versionInfo.SetEnabled(true);
    const std::string sistema = versionInfo.QueryStringValue("BDSistemaVersion");
    log(2, kSistema, kSistema, "La versión de la bbdd de sistema Ovisto es: " + sistema);
    values.sistema = ParseDottedVersion(sistema);
    values.minimaBD = ParseDottedVersion(versionInfo.QueryStringValue("BDMinVersion"));
    values.producto = ParseDottedVersion(versionInfo.QueryStringValue("ProductVersion"));
  } catch (const std::exception& error) {
    const std::string record = std::string("TOvistoData::FGetVersionInfo ") + error.what();
    values.sistema = TVersion(1, 0, 0, 0);
    log(0, kSistema, kSistema, record);
    values.minimaBD = TVersion(6, 4, 0, 0);
    log(0, kSistema, kSistema, record);
  }
  return values;
}

}  // namespace ovisto
