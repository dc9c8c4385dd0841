/*
 * Appends fixed-size records to a log file that other processes share, turning concurrent callers
 * into one write and one fdatasync. WriteLog queues a formatted record under mutex_; the first
 * caller not waiting on a flush takes the whole queue and runs WriteBatch outside the lock, while
 * the others wait on flushed_ until written_ covers their sequence number. WriteBatch holds
 * flock(LOCK_EX) and calls Rotate whenever the running size exceeds kLogRotationSize. Rotate
 * copies the file under a dated name, empties it, writes a marker record and prunes old copies.
 * Settings sit behind their own settingsMutex_.
 */
#include "shared/log/LogFile.h"

#include <algorithm>
#include <cerrno>
#include <regex>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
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

std::string TwoDigits(int number) {
  return PadLeft(std::to_string(number), "0", 2);
}

// "<prefix>_ddmmyyyy.log" for a day's first copy, "<prefix>_ddmmyyyy_<n>.log" for the next ones.
std::string CopyName(const std::string& prefix, const rtl::DateTimeParts& day, int number) {
  // Day 5 and month 3 give "<prefix>_0503<year>.log" for number 1 and "<prefix>_0503<year>_3.log"
  // for number 3.
  std::string name =
      prefix + "_" + TwoDigits(day.day) + TwoDigits(day.month) + std::to_string(day.year);
  if (number > 1) name.append("_").append(std::to_string(number));
  return name.append(".log");
}

}  // namespace

LogFile::LogFile(std::filesystem::path folder, std::string fileName, std::string copyPrefix,
                 Clock clock)
    : folder_(std::move(folder)),
      path_(folder_ / fileName),
      copyPrefix_(std::move(copyPrefix)),
      clock_(clock ? std::move(clock) : Clock(rtl::Now)) {
  // A failed open leaves fd_ at -1; WriteBatch tries to open the file again on the next write.
  Open(false);
}

LogFile::~LogFile() {
  std::vector<Pending> rest;
  {
    std::unique_lock lock(mutex_);
    // Waits out a flush running on another thread so fd_ is never used by two threads, then takes
    // what is still queued.
    flushed_.wait(lock, [this] { return !flushing_; });
    rest.swap(queue_);
  }
  if (!rest.empty()) WriteBatch(rest);
  Close();
}

void LogFile::SetDebugGate(std::function<bool()> gate) {
  const std::lock_guard lock(settingsMutex_);
  debugGate_ = std::move(gate);
}

void LogFile::SetDateSeparator(char separator) {
  const std::lock_guard lock(settingsMutex_);
  dateSeparator_ = separator;
}

void LogFile::SetCopyLimit(std::uintmax_t bytes) {
  const std::lock_guard lock(settingsMutex_);
  copyLimit_ = bytes;
}

std::string LogFile::TimeText(rtl::TDateTime now) const {
  rtl::FormatSettings settings = rtl::DefaultFormatSettings();
  {
    const std::lock_guard lock(settingsMutex_);
    settings.dateSeparator = dateSeparator_;
  }
  return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", now, settings);
}

void LogFile::Open(bool truncate) {
  fd_ = OpenSharedLogFile(folder_, path_, truncate);
}

void LogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LogFile::AppendAll(std::string_view bytes) {
  // write may take fewer bytes than asked, so it loops; EINTR retries, while an error or a
  // zero-byte write returns false.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::uintmax_t LogFile::Rotate(rtl::TDateTime now) {
  const rtl::DateTimeParts day = rtl::DecodeDateTime(now);
  bool copied = false;
  // copy_options::none makes copy_file fail on an existing target, so two processes racing for one
  // name never overwrite each other's copy.
  for (int number = 1; number < 10000 && !copied; ++number) {
    const std::filesystem::path copy = folder_ / CopyName(copyPrefix_, day, number);
    std::error_code error;
    if (std::filesystem::exists(copy, error)) continue;
    copied = std::filesystem::copy_file(path_, copy, std::filesystem::copy_options::none, error);
    if (!copied && !std::filesystem::exists(copy, error)) break;  // not a name taken meanwhile
  }
  // Without a copy the file is not emptied; its real size is returned, so WriteBatch rotates again
  // before its next record while that size stays above the limit.
  if (!copied || ::ftruncate(fd_, 0) != 0) {
    // As the file could not be copied: write on into it, opened anew (its folder may be gone).
    Close();
    Open(false);
    struct stat info {};
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
  }
  const std::string record =
      FormatLogRecord(TimeText(now), LogLevel::Information, kLogSystem, kCopyText, kCopyText);
  AppendAll(record);
  RemoveOldCopies(now);
  return record.size();
}

void LogFile::RemoveOldCopies(rtl::TDateTime today) {
  std::uintmax_t limit = 0;
  {
    const std::lock_guard lock(settingsMutex_);
    limit = copyLimit_;
  }
  struct Copy {
    int year, month, day, number;
    std::uintmax_t size;
    std::filesystem::path path;
  };
  const std::regex pattern(copyPrefix_ + R"(_(\d\d)(\d\d)(\d{4})(?:_(\d+))?\.log)");
  std::vector<Copy> copies;
  std::uintmax_t total = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    std::smatch match;
    const std::string name = entry.path().filename().string();
    if (!std::regex_match(name, match, pattern) || !entry.is_regular_file(error)) continue;
    const std::uintmax_t size = entry.file_size(error);
    if (error) continue;
    copies.push_back({std::stoi(match[3]), std::stoi(match[2]), std::stoi(match[1]),
                      match[4].matched ? std::stoi(match[4]) : 1, size, entry.path()});
    total += size;
  }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    return std::tie(a.year, a.month, a.day, a.number) < std::tie(b.year, b.month, b.day, b.number);
  });
  const rtl::DateTimeParts day = rtl::DecodeDateTime(today);
  for (const Copy& copy : copies) {
    // Copies are taken oldest first. Example: limit 100,000,000 and copies of 2,000,000 bytes
    // totalling 103,000,000: the two oldest not of today are removed, leaving 99,000,000.
    if (total <= limit) break;
    if (copy.year == day.year && copy.month == day.month && copy.day == day.day) continue;
    if (std::filesystem::remove(copy.path, error)) total -= copy.size;
  }
}

void LogFile::WriteBatch(const std::vector<Pending>& batch) {
  if (fd_ < 0) Open(false);
  if (fd_ < 0) return;  // the records are lost
  ::flock(fd_, LOCK_EX);
  // Released on the descriptor in use at the end: a rotation may have opened the file anew.
  struct Unlock {
    // A reference to fd_, not its value, so the unlock uses whatever descriptor is current at
    // scope exit.
    const int& fd;
    ~Unlock() {
      if (fd >= 0) ::flock(fd, LOCK_UN);
    }
  } unlock{fd_};
  struct stat info {};
  // A size that cannot be read counts as full: the rotation's reopen brings the file back.
  std::uintmax_t size =
      ::fstat(fd_, &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : kLogRotationSize + 1;
  std::string bytes;
  bool wrote = false;
  for (const Pending& pending : batch) {
    if (size > kLogRotationSize) {  // the size before the record decides, as for one record
      // Records gathered before the rotation are written first, so they land in the copy instead
      // of the emptied file.
      wrote |= !bytes.empty() && AppendAll(bytes);
      bytes.clear();
      size = Rotate(pending.time);
      if (fd_ < 0) return;
      ::flock(fd_, LOCK_EX);  // kept as it is, or taken on the file opened anew
    }
    bytes += pending.record;
    // Example: size 1,999,800 and two 500-byte records: the first brings it to 2,000,300, so the
    // rotation runs before the second.
    size += pending.record.size();
  }
  wrote |= !bytes.empty() && AppendAll(bytes);
  if (wrote) ::fdatasync(fd_);
}

void LogFile::WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                       std::string_view text) noexcept {
  try {
    // The gate is copied under settingsMutex_ and called without it, so a gate that writes records
    // cannot deadlock on that mutex.
    if (level == LogLevel::Debug) {
      std::function<bool()> gate;
      {
        const std::lock_guard lock(settingsMutex_);
        gate = debugGate_;
      }
      if (!(gate && gate())) return;
    }
    std::unique_lock lock(mutex_);
    const rtl::TDateTime now = clock_();
    queue_.push_back({now, FormatLogRecord(TimeText(now), level, user, origin, text)});
    // This record's sequence number; the caller returns once written_ reaches it, whichever thread
    // did the writing.
    const std::uint64_t mine = ++queued_;
    while (written_ < mine) {
      if (flushing_) {
        flushed_.wait(lock);
        continue;
      }
      // This caller flushes for everyone queued so far.
      flushing_ = true;
      std::vector<Pending> batch;
      batch.swap(queue_);
      // Fixed before unlocking, so records queued during the write are not counted as written.
      const std::uint64_t upTo = queued_;
      lock.unlock();
      try {
        WriteBatch(batch);
      } catch (...) {
        // The batch is lost; the callers carry on.
      }
      lock.lock();
      // Set even when WriteBatch threw, so no waiter hangs on a lost batch.
      written_ = upTo;
      flushing_ = false;
      flushed_.notify_all();
    }
  } catch (...) {
    // A record that cannot be written is lost; the caller carries on.
  }
}

}  // namespace ovisto
