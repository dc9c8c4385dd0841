#pragma once

// How both programs log on to the system database and the ERP databases: as the database
// administrator, with the password of a setting. Plain functions of the environment, safe from
// any thread.

#include <string>
#include <string_view>

#include "platform/fb/ConnectionSettings.h"

namespace ovisto {

// The database administrator's password: environment OVISTO_DB_PASSWORD, default
// fb::kDefaultAdminPassword. Never log or show it.
inline constexpr const char* kDbPasswordVariable = "OVISTO_DB_PASSWORD";

// The value of the environment variable when it is set and not empty, else `fallback`: how
// every setting with a built-in default is read.
std::string SettingFromEnvironment(const char* variable, std::string_view fallback);

// SYSDBA with the password of OVISTO_DB_PASSWORD (when set and not empty) or the default,
// character set WIN1252.
fb::ConnectionSettings AdminConnectionSettings();

}  // namespace ovisto
