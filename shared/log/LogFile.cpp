#include "shared/log/LogFile.h"

#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "shared/TextHelpers.h"
#include "shared/log/LogRecord.h"
#include "shared/log/SharedLogFile.h"

namespace ovisto {

namespace {

constexpr const char* kCopyText = "Se ha realizado una copia del fichero de log";

}  // namespace

LogFile::LogFile(std::filesystem::path folder, std::string fileName, std::string copyPrefix,
                 Clock clock)
    : folder_(std::move(folder)),
      path_(folder_ / fileName),
      copyPrefix_(std::move(copyPrefix)),
      clock_(clock ? std::move(clock) : Clock(rtl::Now)) {
  Open(false);
}

LogFile::~LogFile() {
  Close();
}

void LogFile::SetDebugGate(std::function<bool()> gate) {
  const std::lock_guard lock(mutex_);
  debugGate_ = std::move(gate);
}

std::string LogFile::TimeText(rtl::TDateTime now) const {
  rtl::FormatSettings settings = rtl::DefaultFormatSettings();
  settings.dateSeparator = dateSeparator_;
  return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", now, settings);
}

void LogFile::Open(bool truncate) {
  fd_ = OpenSharedLogFile(folder_, path_, truncate);
}

void LogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LogFile::NeedsRotation() const {
  struct stat info {};
  // A file that is not open counts as full: the rotation's reopen brings it back.
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return true;
  return static_cast<std::uintmax_t>(info.st_size) > kLogRotationSize;
}

void LogFile::Rotate(rtl::TDateTime now) {
  const rtl::DateTimeParts day = rtl::DecodeDateTime(now);
  const std::string copyName = copyPrefix_ + "_" + PadLeft(std::to_string(day.day), "0", 2) +
                               PadLeft(std::to_string(day.month), "0", 2) +
                               std::to_string(day.year) + ".log";
  Close();
  std::error_code error;
  const bool copied = std::filesystem::copy_file(
      path_, folder_ / copyName, std::filesystem::copy_options::overwrite_existing, error);
  Open(copied);
  if (copied)
    Append(FormatLogRecord(TimeText(now), LogLevel::Information, kLogSystem, kCopyText, kCopyText));
}

void LogFile::Append(const std::string& record) {
  if (fd_ < 0) return;
  if (::write(fd_, record.data(), record.size()) == static_cast<ssize_t>(record.size()))
    ::fdatasync(fd_);
}

void LogFile::WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                       std::string_view text) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    if (level == LogLevel::Debug && !(debugGate_ && debugGate_())) return;
    const rtl::TDateTime now = clock_();
    const std::string record = FormatLogRecord(TimeText(now), level, user, origin, text);
    if (NeedsRotation()) Rotate(now);
    Append(record);
  } catch (...) {
    // A record that cannot be written is lost; the caller carries on.
  }
}

}  // namespace ovisto
