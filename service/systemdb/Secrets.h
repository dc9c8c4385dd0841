#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/systemdb/AdminConnection.h"

namespace ovisto {

// Password given to the administrator user ("ADMIN") when the system database is created.
// A setting (environment OVISTO_SEED_PASSWORD): never log or show it.
inline constexpr std::string_view kDefaultSeedPassword = "tulip";
inline constexpr const char* kSeedPasswordVariable = "OVISTO_SEED_PASSWORD";

// The whole number the environment variable holds, or `fallback` when it is unset or empty.
// Throws std::invalid_argument naming the variable when the value is not a whole number from
// `minimum` to `maximum`: how every numeric limit of the service is read (texts are read by
// SettingFromEnvironment).
std::int64_t IntegerSettingFromEnvironment(const char* variable, std::int64_t fallback,
                                           std::int64_t minimum, std::int64_t maximum);

// OVISTO_SEED_PASSWORD when set and not empty, else kDefaultSeedPassword.
std::string SeedPassword();

}  // namespace ovisto
