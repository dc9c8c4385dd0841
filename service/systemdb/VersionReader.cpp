#include "service/systemdb/VersionReader.h"

#include <exception>
#include <string>

#include "platform/rtl/IntConvert.h"

namespace ovisto {
namespace {

constexpr std::string_view kSistema = "Sistema";

// Text before the first '.', and the rest after it (empty text and empty rest when there is
// no dot).
std::string_view TakePart(std::string_view& rest) {
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos) {
    rest = {};
    return {};
  }
  const std::string_view part = rest.substr(0, dot);
  rest.remove_prefix(dot + 1);
  return part;
}

}  // namespace

TVersion ParseDottedVersion(std::string_view text) {
  std::string_view rest = text;
  const std::string_view major = TakePart(rest);
  const std::string_view minor = TakePart(rest);
  const std::string_view release = TakePart(rest);
  const std::string_view build = rest;
  return TVersion(rtl::StrToInt(major), rtl::StrToInt(minor), rtl::StrToInt(release),
                  rtl::StrToInt(build));
}

TVersionValues FGetVersionInfo(TAppVersionInfo& versionInfo, const LogSink& log) {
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
