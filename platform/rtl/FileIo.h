#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ovisto::rtl {

// A file operation that failed; the message names the file and the system's reason.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& message) : std::runtime_error(message) {}
};

// Holds an exclusive flock on `path` (created when missing) for its lifetime. Separate
// locks exclude each other across processes and across threads of one process.
class ExclusiveFileLock {
 public:
  explicit ExclusiveFileLock(const std::filesystem::path& path);
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

 private:
  int fd_ = -1;
};

// The whole content of a file; a missing file reads as the empty text.
std::string ReadFileOrEmpty(const std::filesystem::path& path);

// Replaces the file's content at once: writes a temporary file beside it, flushes it to
// disk and renames it over the file, so a reader sees the old or the new content, never a
// mix. The file keeps its permission bits. Callers serialise writers (ExclusiveFileLock).
void ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

}  // namespace ovisto::rtl
