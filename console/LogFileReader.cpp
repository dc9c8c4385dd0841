/*
 * Reads fixed-size log records straight from a file descriptor. Open remembers the file's device
 * and inode, and Replaced compares them with what the path names now. RecordCount derives whole
 * records from the current size, and ReadRecords fetches a run of them with pread, so no file
 * offset is shared. ParseLogRecord then splits one record into display fields.
 */
#include "console/LogFileReader.h"

#include <charconv>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/BlankTrim.h"
#include "platform/rtl/Codepage.h"
#include "shared/log/LogRecord.h"

namespace ovisto::console {

namespace {

int LevelOf(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  int level = -1;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), level);
  if (error != std::errc() || end != field.data() + field.size()) return -1;
  return level;
}

}  // namespace

TLogFileReader::TLogFileReader(std::filesystem::path path) : path_(std::move(path)) {}

TLogFileReader::~TLogFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool TLogFileReader::Open() {
  // The old descriptor is closed first, so Open can be called again after a rotation without
  // leaking.
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd_ >= 0 && ::fstat(fd_, &info) == 0) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }
  return fd_ >= 0;
}

bool TLogFileReader::Replaced() const {
  struct stat named {};
  // A path that cannot be stat'ed counts as replaced, which makes the caller reopen.
  if (::stat(path_.c_str(), &named) != 0) return true;
  return named.st_dev != device_ || named.st_ino != inode_;
}

std::uint64_t TLogFileReader::RecordCount() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_size < 0) return 0;
  return static_cast<std::uint64_t>(info.st_size) / kLogRecordSize;
}

std::string TLogFileReader::ReadRecords(std::uint64_t first, std::size_t count) const {
  if (fd_ < 0 || count == 0) return {};
  std::string bytes(count * kLogRecordSize, '\0');
  std::size_t read = 0;
  const auto offset = static_cast<off_t>(first * kLogRecordSize);
  while (read < bytes.size()) {
    const ssize_t n =
        ::pread(fd_, bytes.data() + read, bytes.size() - read, offset + static_cast<off_t>(read));
    // Stops at end of file or on an error; whatever was read so far is kept.
    if (n <= 0) break;
    read += static_cast<std::size_t>(n);
  }
  // Only whole records are returned: 1,250 bytes read give two 500-byte records, and the trailing
  // 250 are dropped.
  bytes.resize(read - read % kLogRecordSize);
  return bytes;
}

LogRow ParseLogRecord(std::string_view record) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = record.find(',', start);
    // With no comma left, substr up to npos takes the rest. Empty fields are kept, so "a,,b" gives
    // three fields.
    fields.push_back(record.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  auto field = [&fields](std::size_t index) {
    return index < fields.size() ? fields[index] : std::string_view();
  };
  LogRow row;
  row.time = rtl::Cp1252ToUtf8(field(0));
  row.level = LevelOf(field(1));
  row.user = rtl::Cp1252ToUtf8(field(2));
  const std::string_view origin = TrimBlanks(field(3));
  row.origin = origin.empty() || origin == "(null)" || origin == "0" ? std::string("-")
                                                                     : rtl::Cp1252ToUtf8(origin);
  row.message = rtl::Cp1252ToUtf8(TrimBlanks(field(4)));
  return row;
}

}  // namespace ovisto::console
