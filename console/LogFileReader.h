#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace ovisto::console {

// Reads the log file that the service and the console append to: 500-byte records of WIN1252
// text, record i at offset i x 500, read on demand with pread (no record is kept here). The
// file is opened for reading only; writers go on appending meanwhile, and the service may
// empty it when it rotates it (the record count then drops).
//
// One owner thread; not copyable.
class TLogFileReader {
 public:
  explicit TLogFileReader(std::filesystem::path path);
  ~TLogFileReader();
  TLogFileReader(const TLogFileReader&) = delete;
  TLogFileReader& operator=(const TLogFileReader&) = delete;

  // Opens the file at the path, closing the one open before. False (errno tells why) when it
  // cannot be opened.
  bool Open();
  bool IsOpen() const { return fd_ >= 0; }
  // True when the path no longer names the open file (removed, or replaced by another).
  bool Replaced() const;
  // Whole records in the open file (an incomplete last record is not counted); 0 when closed.
  std::uint64_t RecordCount() const;
  // The bytes of records first, first + 1, ... (at most `count`, fewer at the end of the file).
  std::string ReadRecords(std::uint64_t first, std::size_t count) const;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// One record as the log list shows it (UTF-8): the record split at every comma, empty fields
// kept; time and user as read, origin trimmed with an empty text, "(null)" or "0" shown as
// "-", message trimmed (which drops the padding and the line end), and the level read as an
// integer (leading blanks allowed), -1 when it is not one.
struct LogRow {
  std::string time;
  std::string user;
  std::string origin;
  std::string message;
  int level = -1;
};

LogRow ParseLogRecord(std::string_view record);

}  // namespace ovisto::console
