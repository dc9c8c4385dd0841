#include "shared/log/SharedLogFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovisto {

namespace {

constexpr mode_t kFolderMode = 02775;
constexpr mode_t kFileMode = 0664;

void CreateSharedFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  if (std::filesystem::is_directory(folder, ignored)) return;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  // chmod after mkdir: the umask must not take the group's write bit.
  if (::mkdir(folder.c_str(), kFolderMode) == 0) ::chmod(folder.c_str(), kFolderMode);
}

}  // namespace

int OpenSharedLogFile(const std::filesystem::path& folder, const std::filesystem::path& file,
                      bool truncate) noexcept {
  try {
    CreateSharedFolder(folder);
  } catch (...) {
    // The open below tells whether the folder is there.
  }
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int created = ::open(file.c_str(), kFlags | O_CREAT | O_EXCL, kFileMode);
    if (created >= 0) {
      ::fchmod(created, kFileMode);
      return created;
    }
    if (errno != EEXIST) return -1;
    const int existing = ::open(file.c_str(), kFlags | (truncate ? O_TRUNC : 0));
    if (existing >= 0 || errno != ENOENT) return existing;
    // Removed between the two opens: create it after all.
  }
  return -1;
}

}  // namespace ovisto
