#pragma once

// Writes a file beside its target and moves it into place only on Commit; until then an
// existing target stays untouched, and an uncommitted file is removed with the object.

#include <cstdio>
#include <filesystem>

namespace ovisto {

class TReplacingFile {
 public:
  // Creates the temporary file in the target's folder; throws std::system_error on failure.
  explicit TReplacingFile(std::filesystem::path target);
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;
  ~TReplacingFile();

  std::FILE* Stream() const { return stream_; }
  // The file being written (hidden, beside the target) until Commit.
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

  // Flushes, closes and renames the temporary file over the target; throws std::system_error.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* stream_ = nullptr;
};

}  // namespace ovisto
