#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "shared/log/LogWriter.h"

namespace ovisto {

inline constexpr std::uintmax_t kLogRotationSize = 2'000'000;
// Default room for the rotated copies of the log (see LogFile::SetCopyLimit).
inline constexpr std::uintmax_t kDefaultLogCopyLimit = 100'000'000;

// The service's log file: 500-byte records appended and flushed to disk, rotated once it has
// grown above 2,000,000 bytes into a copy "<copy prefix>_ddmmyyyy.log" (the day's second copy
// "<copy prefix>_ddmmyyyy_2.log", and so on: a rotation never overwrites an earlier copy). After
// a rotation the oldest copies are removed while all copies together take more than the copy
// limit; the copies of the rotation's own day are always kept.
//
// Threads: WriteLog may be called from any thread, and returns once its record is on disk.
// Callers that arrive while a flush runs share the next one (group commit): their records go to
// the file in the order the callers arrived, in one write() and one fdatasync(). Records are
// never mixed: writes and rotations hold flock(LOCK_EX) on the file, so other processes that
// append through a LogFile of their own never interleave with this one, and a rotation loses
// none of their records. Readers see whole records when they read the file's size rounded down
// to a multiple of 500 bytes, or when they hold flock(LOCK_SH) while reading.
class LogFile : public LogWriter {
 public:
  using Clock = std::function<rtl::TDateTime()>;  // local time; rtl::Now by default

  // Creates the folder when missing and opens (or creates) the file for appending.
  LogFile(std::filesystem::path folder, std::string fileName, std::string copyPrefix,
          Clock clock = nullptr);
  // Writes what is still queued, then closes the file.
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Level-5 records are written only while the gate answers true (no gate: dropped).
  // The gate may itself write records.
  void SetDebugGate(std::function<bool()> gate);

  // Separator of day, month and year in the record's time ('/' until changed).
  void SetDateSeparator(char separator);

  // Bytes the rotated copies may take together (kDefaultLogCopyLimit until changed).
  void SetCopyLimit(std::uintmax_t bytes);

  // Never throws; a record that cannot be written is lost.
  void WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                std::string_view text) noexcept override;

  const std::filesystem::path& Path() const { return path_; }

 private:
  struct Pending {
    rtl::TDateTime time;
    std::string record;
  };

  std::string TimeText(rtl::TDateTime now) const;
  void Open(bool truncate);
  void Close();
  // Writes the records (rotating where the file has grown too big) and flushes them; called by
  // one thread at a time, without mutex_.
  void WriteBatch(const std::vector<Pending>& batch);
  // Copies the full file to a new copy and empties it; its new size.
  std::uintmax_t Rotate(rtl::TDateTime now);
  void RemoveOldCopies(rtl::TDateTime today);
  bool AppendAll(std::string_view bytes);

  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::string copyPrefix_;
  Clock clock_;

  mutable std::mutex settingsMutex_;  // gate, date separator, copy limit
  std::function<bool()> debugGate_;
  char dateSeparator_ = '/';
  std::uintmax_t copyLimit_ = kDefaultLogCopyLimit;

  std::mutex mutex_;  // the queue and the flush in progress
  std::condition_variable flushed_;
  std::vector<Pending> queue_;
  std::uint64_t queued_ = 0;   // records queued so far
  std::uint64_t written_ = 0;  // records written (or lost) so far
  bool flushing_ = false;

  int fd_ = -1;  // used by the flushing thread only (and at construction and destruction)
};

}  // namespace ovisto
