#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fb/ConnectionSettings.h"

namespace ovisto {

// Password given to the administrator user ("ADMIN") when the system database is created.
// A setting (environment OVISTO_SEED_PASSWORD): never log or show it.
inline constexpr std::string_view kDefaultSeedPassword = "tulip";
inline constexpr const char* kSeedPasswordVariable = "OVISTO_SEED_PASSWORD";

// The database administrator's password: environment OVISTO_DB_PASSWORD, default
// fb::kDefaultAdminPassword. Never log or show it.
inline constexpr const char* kDbPasswordVariable = "OVISTO_DB_PASSWORD";

// The value of the environment variable when it is set and not empty, else `fallback`: how
// every setting of the service with a built-in default is read.
std::string SettingFromEnvironment(const char* variable, std::string_view fallback);

// The whole number the environment variable holds, or `fallback` when it is unset or empty.
// Throws std::invalid_argument naming the variable when the value is not a whole number from
// `minimum` to `maximum`: how every numeric limit of the service is read.
std::int64_t IntegerSettingFromEnvironment(const char* variable, std::int64_t fallback,
                                           std::int64_t minimum, std::int64_t maximum);

// OVISTO_SEED_PASSWORD when set and not empty, else kDefaultSeedPassword.
std::string SeedPassword();

// SYSDBA with the password of OVISTO_DB_PASSWORD (when set and not empty) or the default,
// character set WIN1252.
fb::ConnectionSettings AdminConnectionSettings();

}  // namespace ovisto
