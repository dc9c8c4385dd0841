#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "shared/log/LogWriter.h"

namespace ovisto::testing {

// One record as a writer received it; `level` is the number the log file would carry.
struct LogRecord {
  int level = 0;
  std::string user;
  std::string origin;  // WriteLogBD records: "<id>-<description>"
  std::string text;
  bool throughWriteLogBD = false;
  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

std::ostream& operator<<(std::ostream& out, const LogRecord& record);

// A log writer that keeps every record; safe for concurrent calls.
class RecordingLog : public LogWriter {
 public:
  void WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                std::string_view text) noexcept override;
  void WriteLogBD(LogLevel level, std::string_view user, int connectionId,
                  std::string_view description, std::string_view text) noexcept override;

  std::vector<LogRecord> Records() const;
  // The records as "<level>|<user>|<origin>|<text>".
  std::vector<std::string> Lines() const;
  // The records so far, forgotten.
  std::vector<LogRecord> Take();
  // Whether a record of `level` has a text starting with `textStart`.
  bool Has(int level, std::string_view textStart) const;
  // Whether a record of any level has a text starting with `textStart`.
  bool Logged(std::string_view textStart) const;

 private:
  void Add(LogRecord record);

  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

// A log writer that drops every record (load drivers).
class DiscardingLog : public LogWriter {
 public:
  void WriteLog(LogLevel, std::string_view, std::string_view, std::string_view) noexcept override {}
};

}  // namespace ovisto::testing
