/*
 * Keeps a pid file locked with flock for the life of a PidFile object and lets other processes
 * test that lock; the lock, not the file's content, shows whether the owner still runs.
 */
#include "platform/svcmgr/PidFile.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ovisto::svcmgr {

namespace {

[[noreturn]] void ThrowErrno(int err, const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(err, std::generic_category(), what + " " + path.string());
}

}  // namespace

PidFile::PidFile(std::filesystem::path path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) ThrowErrno(errno, "cannot open pid file", path_);
  // LOCK_NB makes a second copy fail at once instead of waiting for the first to exit.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK) ThrowErrno(err, "another process holds the pid file", path_);
    ThrowErrno(err, "cannot lock pid file", path_);
  }
}

PidFile::~PidFile() {
  if (fd_ < 0) return;
  // Remove the name while still holding the lock, so no reader sees a stale pid.
  ::unlink(path_.c_str());
  ::close(fd_);
}

void PidFile::Publish() {
  const std::string text = std::to_string(::getpid()) + "\n";
  // Truncating first leaves no digits of an older, longer pid after the new one.
  if (::ftruncate(fd_, 0) != 0) ThrowErrno(errno, "cannot truncate pid file", path_);
  if (::pwrite(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    ThrowErrno(errno, "cannot write pid file", path_);
  ::fsync(fd_);
}

bool IsPidFileLocked(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared attempt fails with EWOULDBLOCK only while an exclusive lock is held; a lock taken
  // here is dropped by the close.
  const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

}  // namespace ovisto::svcmgr
