#pragma once

#include <filesystem>

namespace ovisto::svcmgr {

// A pid file that the running process keeps locked (flock, exclusive) for its whole life.
// The lock is taken at construction, so a second copy fails at once; the file stays empty
// until Publish() writes the pid, which the process does once it is ready to serve.
// A reader knows the process runs while the lock is held.
class PidFile {
 public:
  // Throws std::system_error naming the path when the file cannot be opened or another
  // process holds its lock.
  explicit PidFile(std::filesystem::path path);
  ~PidFile();
  PidFile(const PidFile&) = delete;
  PidFile& operator=(const PidFile&) = delete;

  // Writes "<pid>\n" in place of the file's content. Throws std::system_error.
  void Publish();

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// True when some process holds the lock of the pid file at `path`.
bool IsPidFileLocked(const std::filesystem::path& path);

}  // namespace ovisto::svcmgr
