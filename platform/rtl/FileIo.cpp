/*
 * Wraps POSIX calls in three operations that raise FileError with the path and strerror(errno): an
 * exclusive flock held for an object's lifetime, reading a whole file, and replacing a file
 * through a temporary file that is written, synced, closed and renamed over it.
 */
#include "platform/rtl/FileIo.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/FileDescriptor.h"

namespace ovisto::rtl {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw FileError("Cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

void WriteAll(int fd, std::string_view content, const std::filesystem::path& path) {
  while (!content.empty()) {
    // write may take fewer bytes than asked, or be interrupted by a signal; the loop retries on
    // EINTR and carries on with the remainder.
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("write", path);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
}

void SyncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0) ::fsync(fd.Get());  // durability of the rename only; best effort
}

}  // namespace

ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) Fail("open the lock file", path);
  // flock blocks until the lock is free and is retried after signals. On any other failure the
  // descriptor is closed here, because a constructor that throws runs no destructor.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd_);
    Fail("lock", path);
  }
}

ExclusiveFileLock::~ExclusiveFileLock() {
  ::close(fd_);
}  // closing releases the lock

std::string ReadFileOrEmpty(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    // A missing file reads as the empty text; any other open failure raises.
    if (errno == ENOENT) return {};
    Fail("open", path);
  }
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("read", path);
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  FileDescriptor fd(
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.Get() < 0) Fail("create", temp);
  try {
    struct stat current {};
    // When the file exists, its permission bits are copied to the temporary file; otherwise the
    // new file gets 0666 as the umask allows.
    if (::stat(path.c_str(), &current) == 0 && ::fchmod(fd.Get(), current.st_mode & 07777) != 0) {
      Fail("set the permissions of", temp);
    }
    WriteAll(fd.Get(), content, temp);
    if (::fsync(fd.Get()) != 0) Fail("flush", temp);
    // Closing before the rename reports a failing close instead of losing it in the destructor.
    if (fd.Close() != 0) Fail("close", temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) Fail("rename " + temp.string() + " to", path);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolder(path.parent_path());
}

}  // namespace ovisto::rtl
