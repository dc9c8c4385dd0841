/*
 * Appends formatted records to a log file shared with the service. Before each write, under
 * fileMutex_, it checks that the descriptor still refers to the file at the path and reopens the
 * path when it does not. The debug gate has a separate mutex, so replacing it never waits for a
 * file write.
 */
#include "console/ConsoleLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include "console/BlankTrim.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "shared/log/LogRecord.h"
#include "shared/log/SharedLogFile.h"

namespace ovisto::console {

ConsoleLog::ConsoleLog(std::filesystem::path folder, std::string fileName, Clock clock)
    : folder_(std::move(folder)),
      path_(folder_ / fileName),
      clock_(clock ? std::move(clock) : Clock(rtl::Now)) {
  // The lock is held because OpenIfNeeded reads and sets fd_.
  const std::lock_guard lock(fileMutex_);
  OpenIfNeeded();
}

ConsoleLog::~ConsoleLog() {
  Close();
}

void ConsoleLog::SetDebugGate(std::function<bool()> gate) {
  const std::lock_guard lock(gateMutex_);
  debugGate_ = std::move(gate);
}

void ConsoleLog::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void ConsoleLog::OpenIfNeeded() {
  if (fd_ >= 0) {
    struct stat opened {};
    struct stat named {};
    // Device and inode identify the file. When the path is missing or now names another file, the
    // descriptor is closed and the path opened again.
    const bool same = ::fstat(fd_, &opened) == 0 && ::stat(path_.c_str(), &named) == 0 &&
                      opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    if (same) return;
    Close();
  }
  fd_ = OpenSharedLogFile(folder_, path_, false);
}

void ConsoleLog::WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                          std::string_view text) noexcept {
  try {
    if (level == LogLevel::Debug) {
      std::function<bool()> gate;
      {
        const std::lock_guard lock(gateMutex_);
        gate = debugGate_;
      }
      // The gate is copied under its lock and called outside it, so a slow gate blocks neither
      // SetDebugGate nor the file.
      if (!gate || !gate()) return;
    }
    const std::string time =
        rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", clock_(), rtl::DefaultFormatSettings());
    const std::string record =
        FormatLogRecord(time, level, TrimBlanks(user), TrimBlanks(origin), TrimBlanks(text));
    const std::lock_guard lock(fileMutex_);
    OpenIfNeeded();
    if (fd_ < 0) return;
    // fdatasync follows only a write that took the whole record.
    if (::write(fd_, record.data(), record.size()) == static_cast<ssize_t>(record.size()))
      ::fdatasync(fd_);
  } catch (...) {
    // A record that cannot be written is lost; the caller carries on.
  }
}

}  // namespace ovisto::console
