#pragma once

#include <unistd.h>

namespace ovisto::rtl {

// Owns a POSIX file descriptor (-1: none) and closes it when it goes. Not copyable; one thread
// at a time.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that the caller sees a failing close (-1 and errno).
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

}  // namespace ovisto::rtl
