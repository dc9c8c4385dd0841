/*
 * Maps the client's fixed set of on/off preferences to an ini file, one section per login and
 * connection. ReadPrefs and WritePrefs both walk kPrefs, so only its keys are ever read or
 * written.
 */
#include "service/session/Preferences.h"

#include <stdexcept>

#include "platform/rtl/IniFile.h"
#include "service/frame/Options.h"

namespace ovisto {

// Order matters: ReadPrefs inserts the keys in this order into an ordered_json, which keeps that
// order in the answer.
const std::array<PrefDefault, 31> kPrefs = {{
    {"AL", false},    {"NF", false},    {"TJ_GB", true},   {"TJ_EPP", false}, {"TJ_CB", true},
    {"TJ_PG", true},  {"TF_UD", true},  {"TJ_VA", true},   {"TJ_TV", true},   {"TJ_TC", true},
    {"TJ_AC", true},  {"TJ_AI", true},  {"TJ_HIO", false}, {"TJ_HO", false},  {"TJ_HD", false},
    {"TJ_HG", false}, {"TJ_OR", false}, {"MN_ST", true},   {"MN_SM", true},   {"MN_SA", true},
    {"MN_VD", true},  {"MN_VI", true},  {"MN_CDL", true},  {"MN_CDC", true},  {"MN_DP", true},
    {"MN_ORD", true}, {"MN_TPV", true}, {"MN_LC", true},   {"MN_OC", false},  {"MN_HT", false},
    {"MN_LG", true},
}};

std::string PrefsSection(std::string_view login, int connectionId) {
  // Example: login "ana" and connection 3 give the section "ana||3".
  return std::string(login) + "||" + std::to_string(connectionId);
}

nlohmann::ordered_json ReadPrefs(const rtl::IniFile& ini, std::string_view login,
                                 int connectionId) {
  const std::string section = PrefsSection(login, connectionId);
  nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
  for (const PrefDefault& pref : kPrefs) {
    prefs[std::string(pref.key)] = ini.ReadBool(section, pref.key, pref.on);
  }
  return prefs;
}

bool WritePrefs(rtl::IniFile& ini, LogWriter& log, std::string_view login, int connectionId,
                const nlohmann::ordered_json& prefs) {
  try {
    if (!prefs.is_object()) throw std::invalid_argument("las preferencias no son un objeto JSON");
    const std::string section = PrefsSection(login, connectionId);
    for (const PrefDefault& pref : kPrefs) {
      const auto value = prefs.find(std::string(pref.key));
      if (value == prefs.end()) continue;
      // A key absent from prefs keeps its stored value; any value whose text is not exactly "true"
      // writes false.
      ini.WriteBool(section, pref.key, OptionText(*value) == "true");
    }
    return true;
  } catch (const std::exception& error) {
    log.WriteLog(LogLevel::Error, login, std::to_string(connectionId),
                 std::string("Error guardando prefs: ") + error.what());
    return false;
  }
}

}  // namespace ovisto
