/*
 * Implements the replace-on-commit file with POSIX calls. The constructor creates a uniquely named
 * hidden file beside the target with mkstemp and wraps it in a stdio stream. Commit flushes,
 * syncs, closes and renames that file over the target, and the destructor removes whatever was not
 * committed.
 */
#include "shared/update/ReplacingFile.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace ovisto {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& path) {
  // errno must still hold the failing call's code when this runs, so callers restore it first
  // wherever an intervening call could change it.
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

TReplacingFile::TReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
  std::string hiddenName = ".";
  hiddenName += target_.filename().string();
  // For "setup 3.0.0.5.exe" the pattern is ".setup 3.0.0.5.exe.part-XXXXXX", and mkstemp replaces
  // the six X's. Creating it in the target's own folder keeps the later rename within one file
  // system.
  hiddenName += ".part-XXXXXX";
  const std::string pattern = (target_.parent_path() / hiddenName).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) ThrowErrno("cannot create a temporary file beside", target_);
  temporary_ = name.data();
  stream_ = fdopen(descriptor, "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    close(descriptor);
    std::filesystem::remove(temporary_);
    errno = error;
    ThrowErrno("cannot open", temporary_);
  }
}

TReplacingFile::~TReplacingFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void TReplacingFile::Commit() {
  // fsync after fflush forces the data to disk before the rename makes them visible under the
  // target name.
  const bool flushed = std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!flushed || !closed) {
    // The flush error is kept because fclose may overwrite errno; when only fclose failed, its own
    // errno stands.
    errno = flushed ? errno : flushError;
    ThrowErrno("cannot write", target_);
  }
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) throw std::system_error(error, "cannot move the download into " + target_.string());
  // An empty path tells the destructor there is nothing left to remove.
  temporary_.clear();
}

}  // namespace ovisto
