/*
 * Holds received log records in one vector behind a mutex. Both writer entry points build a
 * LogRecord and pass it to Add. The reading calls copy, search or empty that vector under the same
 * lock, so tests can read it while the service is still writing.
 */
#include "tests/support/RecordingLog.h"

#include <utility>

namespace ovisto::testing {

std::ostream& operator<<(std::ostream& out, const LogRecord& record) {
  return out << "{" << record.level << ", " << record.user << ", " << record.origin << ", "
             << record.text << (record.throughWriteLogBD ? ", BD}" : "}");
}

// Swallowing here keeps the noexcept writers from terminating the process when an allocation or
// the lock fails.
void RecordingLog::Add(LogRecord record) {
  try {
    const std::lock_guard lock(mutex_);
    records_.push_back(std::move(record));
  } catch (...) {
    // A writer never throws; the record is lost.
  }
}

void RecordingLog::WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                            std::string_view text) noexcept {
  try {
    Add({static_cast<int>(level), std::string(user), std::string(origin), std::string(text),
         false});
  } catch (...) {
  }
}

void RecordingLog::WriteLogBD(LogLevel level, std::string_view user, int connectionId,
                              std::string_view description, std::string_view text) noexcept {
  try {
    // The flag is set only on this path, so tests can tell which writer entry point a record came
    // through.
    Add({static_cast<int>(level), std::string(user), DatabaseOrigin(connectionId, description),
         std::string(text), true});
  } catch (...) {
  }
}

std::vector<LogRecord> RecordingLog::Records() const {
  const std::lock_guard lock(mutex_);
  return records_;
}

// The records are copied under the lock through Records() and formatted after it is released. The
// WriteLogBD flag does not appear in these lines.
std::vector<std::string> RecordingLog::Lines() const {
  std::vector<std::string> lines;
  for (const LogRecord& record : Records()) {
    lines.push_back(std::to_string(record.level) + "|" + record.user + "|" + record.origin + "|" +
                    record.text);
  }
  return lines;
}

std::vector<LogRecord> RecordingLog::Take() {
  const std::lock_guard lock(mutex_);
  // The vector is left empty, so a later Take returns only the records written after this call.
  return std::exchange(records_, {});
}

// An empty `textStart` matches any text, so the result then depends only on the level.
bool RecordingLog::Has(int level, std::string_view textStart) const {
  const std::lock_guard lock(mutex_);
  for (const LogRecord& record : records_) {
    if (record.level == level && record.text.starts_with(textStart)) return true;
  }
  return false;
}

bool RecordingLog::Logged(std::string_view textStart) const {
  const std::lock_guard lock(mutex_);
  for (const LogRecord& record : records_) {
    if (record.text.starts_with(textStart)) return true;
  }
  return false;
}

}  // namespace ovisto::testing
