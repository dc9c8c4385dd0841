/*
 * Writes statement dumps atomically: the content is built and converted first, written in full to
 * a hidden temporary file in the target folder, given mode 0644 and renamed over the target, with
 * TempFile closing the descriptor and removing the temporary file on every early exit.
 */
#include "service/frame/SqlDump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/Codepage.h"

namespace ovisto {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what, int error) {
  throw std::runtime_error("cannot " + what + " SQL file " + path.string() + ": " +
                           std::strerror(error));
}

// Closes the descriptor and removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string pattern) : path_(std::move(pattern)) {
    // mkstemp fills in the trailing XXXXXX of path_ in place, so Path later names the created
    // file; it returns -1 on failure.
    fd_ = ::mkstemp(path_.data());
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_ && fd_ >= 0) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  void MarkRenamed() { renamed_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

void WriteSqlDump(const std::filesystem::path& folder, const std::string& fileName,
                  const std::vector<std::string>& lines) {
  const auto target = folder / fileName;
  // Rejecting slashes, "." and ".." keeps the target directly inside folder.
  if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." ||
      fileName == "..") {
    throw std::runtime_error("bad SQL file name '" + fileName + "'");
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) Fail(target, "create the folder of", error.value());

  std::string content;
  for (const auto& line : lines) content += rtl::Utf8ToCp1252(line) + "\r\n";

  TempFile temp((folder / ("." + fileName + ".XXXXXX")).string());
  if (temp.Fd() < 0) Fail(target, "create a temporary file for", errno);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(temp.Fd(), content.data() + written, content.size() - written);
    if (n < 0) {
      // Interrupted writes are retried, and short writes continue from where they stopped.
      if (errno == EINTR) continue;
      Fail(target, "write", errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file readable only by its owner.
  if (::fchmod(temp.Fd(), 0644) != 0) Fail(target, "set the mode of", errno);
  if (::rename(temp.Path().c_str(), target.c_str()) != 0) Fail(target, "replace", errno);
  // From here the destructor only closes the descriptor and leaves the renamed file in place.
  temp.MarkRenamed();
}

}  // namespace ovisto
