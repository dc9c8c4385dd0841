#include "shared/log/LogWriter.h"

namespace ovisto {

std::string DatabaseOrigin(int connectionId, std::string_view description) {
  return std::to_string(connectionId) + "-" + std::string(description);
}

void LogWriter::WriteLogBD(LogLevel level, std::string_view user, int connectionId,
                           std::string_view description, std::string_view text) noexcept {
  try {
    WriteLog(level, user, DatabaseOrigin(connectionId, description), text);
  } catch (...) {
    // A writer never reports; the origin could not be made.
  }
}

}  // namespace ovisto
