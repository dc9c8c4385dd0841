#pragma once

// The one log interface of both programs: every part that writes log records takes a
// LogWriter& (the data module, a LogFile, or a recorder in tests).

#include <cstdint>
#include <string>
#include <string_view>

namespace ovisto {

// Level of a record; the number is what the record carries in the log file.
enum class LogLevel : std::uint8_t {
  Error = 0,
  Warning = 1,
  Information = 2,
  Success = 3,  // an operation succeeded
  Debug = 5,    // written only while the "Server\Debug" setting is true
};

// Users and origins the programs write in their own records.
inline constexpr std::string_view kLogSystem = "Sistema";  // the program itself
inline constexpr std::string_view kLogNone = "-";          // no user, or no origin
inline constexpr std::string_view kLogPrefs = "Prefs";     // the client preferences

// Where log records go. Writers never throw (a record that cannot be written is lost) and are
// safe to call from any thread.
class LogWriter {
 public:
  virtual ~LogWriter() = default;

  virtual void WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                        std::string_view text) noexcept = 0;
  // As WriteLog with the origin "<connection id>-<description>" (DatabaseOrigin).
  virtual void WriteLogBD(LogLevel level, std::string_view user, int connectionId,
                          std::string_view description, std::string_view text) noexcept;
};

// "<connection id>-<description>": the origin of a record about one ERP database.
std::string DatabaseOrigin(int connectionId, std::string_view description);

}  // namespace ovisto
