#pragma once

#include <string>
#include <string_view>

#include "shared/systemdb/AdminConnection.h"

namespace ovisto {

// Password given to the administrator user ("ADMIN") when the system database is created.
// A setting (environment OVISTO_SEED_PASSWORD): never log or show it.
inline constexpr std::string_view kDefaultSeedPassword = "tulip";
inline constexpr const char* kSeedPasswordVariable = "OVISTO_SEED_PASSWORD";

// OVISTO_SEED_PASSWORD when set and not empty, else kDefaultSeedPassword.
std::string SeedPassword();

}  // namespace ovisto
