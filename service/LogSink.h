#pragma once

#include <cstdint>
#include <string_view>

namespace ovisto {

// Where the service's parts write their log records (level, user, origin, text).
// Implementations never throw.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void WriteLog(std::uint8_t level, std::string_view user, std::string_view origin,
                          std::string_view text) noexcept = 0;
};

// Log levels.
inline constexpr std::uint8_t kLogError = 0;
inline constexpr std::uint8_t kLogWarning = 1;
inline constexpr std::uint8_t kLogInfo = 2;
inline constexpr std::uint8_t kLogSuccess = 3;
inline constexpr std::uint8_t kLogDebug = 5;

}  // namespace ovisto
