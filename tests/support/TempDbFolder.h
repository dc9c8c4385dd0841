#pragma once

#include <string>

namespace ovisto::testing {

// A fresh folder under /tmp that the `firebird` server user may write into; removed with
// everything in it on destruction.
class TempDbFolder {
 public:
  TempDbFolder();
  ~TempDbFolder();
  TempDbFolder(const TempDbFolder&) = delete;
  TempDbFolder& operator=(const TempDbFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + "/" + name
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace ovisto::testing
