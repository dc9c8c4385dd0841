#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "shared/log/LogWriter.h"

namespace ovisto::console {

// The console's log writer: appends 500-byte records (shared/log/LogRecord.h) to the log file
// the service writes, one write() of the whole record on a descriptor opened with O_APPEND, so
// that records of both programs never mix, and flushes each to disk. It never renames, copies
// or truncates the file: only the service rotates it. When the file at the path is no longer
// the one it opened (replaced or removed) it opens the path again, creating folder and file
// as shared/log/SharedLogFile.h says.
//
// The time is written "dd/mm/yyyy hh:nn:ss" with '/' between day, month and year; user, origin
// and text lose their leading and trailing blanks. Level-5
// records are written only while the debug gate answers true (no gate: dropped).
// Safe from any thread; never throws (a record that cannot be written is lost).
class ConsoleLog : public LogWriter {
 public:
  using Clock = std::function<rtl::TDateTime()>;  // local time; rtl::Now by default

  ConsoleLog(std::filesystem::path folder, std::string fileName, Clock clock = nullptr);
  ~ConsoleLog() override;
  ConsoleLog(const ConsoleLog&) = delete;
  ConsoleLog& operator=(const ConsoleLog&) = delete;

  // The gate runs outside the writer's lock; it must not write to this log.
  void SetDebugGate(std::function<bool()> gate);

  void WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                std::string_view text) noexcept override;

  const std::filesystem::path& Path() const { return path_; }

 private:
  void OpenIfNeeded();
  void Close();

  const std::filesystem::path folder_;
  const std::filesystem::path path_;
  const Clock clock_;
  std::mutex gateMutex_;
  std::function<bool()> debugGate_;
  std::mutex fileMutex_;
  int fd_ = -1;
};

}  // namespace ovisto::console
