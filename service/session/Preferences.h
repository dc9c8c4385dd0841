#pragma once

#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/frame/FrameServices.h"

namespace ovisto {

namespace rtl {
class IniFile;
}

struct PrefDefault {
  std::string_view key;
  bool on;
};

// The client's 31 on/off preferences, in answer order, with the value of a missing key.
extern const std::array<PrefDefault, 31> kPrefs;

// Ini section of one user's preferences for one connection: "<login>||<id>".
std::string PrefsSection(std::string_view login, int connectionId);

// The preferences object of a login and connection (the defaults where nothing is stored).
// Throws when the ini file cannot be read.
nlohmann::ordered_json ReadPrefs(const rtl::IniFile& ini, std::string_view login, int connectionId);

// Writes the known keys that `prefs` holds (1 when the value's text is exactly "true", else 0).
// True on success; a failure (prefs not an object, a login that cannot name an ini section, an
// unwritable file) is logged at level 0 and answers false.
bool WritePrefs(rtl::IniFile& ini, LogWriter& log, std::string_view login, int connectionId,
                const nlohmann::ordered_json& prefs);

}  // namespace ovisto
