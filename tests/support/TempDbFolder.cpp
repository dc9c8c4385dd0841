/*
 * Creates a uniquely named folder under /tmp with mkdtemp and opens it to all users with chmod
 * 0777, because the database server writes its files there as another user. The destructor removes
 * the folder and everything in it. File joins a name onto the path with '/'.
 */
#include "tests/support/TempDbFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ovisto::testing {

TempDbFolder::TempDbFolder() {
  std::string pattern = "/tmp/ovisto-db-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated buffer. `pattern`
  // keeps the template for the error text.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  path_ = buffer.data();
  // The server runs as its own user and creates the database files here.
  if (chmod(path_.c_str(), 0777) != 0) {
    // errno is saved before remove() runs, since remove() may change it.
    const int error = errno;
    std::filesystem::remove(path_);
    throw std::runtime_error("chmod " + path_ + ": " + std::strerror(error));
  }
}

TempDbFolder::~TempDbFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDbFolder::File(const std::string& name) const {
  return path_ + "/" + name;
}

}  // namespace ovisto::testing
