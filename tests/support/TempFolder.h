/*
 * Owns a uniquely named folder under std::filesystem::temp_directory_path(), created by mkdtemp
 * and removed with its contents on destruction. Copying is deleted so that only one object removes
 * the folder. operator/ returns a plain string path, ready for C calls such as setenv.
 */
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace ovisto::testing {

// A fresh folder below the system's temp folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    // Since C++17, std::string::data() is writable and ends in a NUL, so mkdtemp can fill in the
    // name in place.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovisto-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace ovisto::testing
