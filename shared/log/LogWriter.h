#pragma once

#include <cstdint>

namespace ovisto {

// Levels of the service's log records.
inline constexpr std::uint8_t kLogError = 0;
inline constexpr std::uint8_t kLogWarning = 1;
inline constexpr std::uint8_t kLogInfo = 2;
inline constexpr std::uint8_t kLogSuccess = 3;
inline constexpr std::uint8_t kLogDebug = 5;

}  // namespace ovisto
