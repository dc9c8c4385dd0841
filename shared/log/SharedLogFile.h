#pragma once

// Both programs append to one log file, and on Linux they run under different accounts (the
// service under systemd, the console as the desktop user), who share the group "ovisto". So
// the log folder and the log file are made writable by their group whoever makes them:
//   folder  mode 2775 (set-group-id: files made in it take the folder's group)
//   file    mode 0664
// whatever the creator's umask. Folders and files that exist already keep their modes.

#include <filesystem>

namespace ovisto {

// Opens `file` in `folder` for appending (O_APPEND, close-on-exec), creating the folder and
// the file as above when missing; `truncate` empties an existing file. Returns the descriptor,
// or -1 when the file cannot be opened (errno tells why). Never throws.
int OpenSharedLogFile(const std::filesystem::path& folder, const std::filesystem::path& file,
                      bool truncate) noexcept;

}  // namespace ovisto
