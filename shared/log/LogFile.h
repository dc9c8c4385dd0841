#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "shared/log/LogWriter.h"

namespace ovisto {

inline constexpr std::uintmax_t kLogRotationSize = 2'000'000;

// The service's log file: 500-byte records appended by one write each and flushed to disk,
// rotated into "<copy prefix>_ddmmyyyy.log" once it has grown above 2,000,000 bytes.
// Safe to call from any thread; the whole write (debug gate, size check, rotation, append)
// runs for one record at a time. Other processes may append to the same file.
class LogFile : public LogWriter {
 public:
  using Clock = std::function<rtl::TDateTime()>;  // local time; rtl::Now by default

  // Creates the folder when missing and opens (or creates) the file for appending.
  LogFile(std::filesystem::path folder, std::string fileName, std::string copyPrefix,
          Clock clock = nullptr);
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Level-5 records are written only while the gate answers true (no gate: dropped).
  // The gate may itself write records.
  void SetDebugGate(std::function<bool()> gate);

  // Separator of day, month and year in the record's time ('/' until changed).
  void SetDateSeparator(char separator) { dateSeparator_ = separator; }

  // Never throws; a record that cannot be written is lost.
  void WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                std::string_view text) noexcept override;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::string TimeText(rtl::TDateTime now) const;
  void Open(bool truncate);
  void Close();
  bool NeedsRotation() const;
  void Rotate(rtl::TDateTime now);
  void Append(const std::string& record);

  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::string copyPrefix_;
  Clock clock_;
  std::atomic<char> dateSeparator_{'/'};
  std::recursive_mutex mutex_;  // the debug gate may log while a write is in progress
  std::function<bool()> debugGate_;
  int fd_ = -1;
};

}  // namespace ovisto
