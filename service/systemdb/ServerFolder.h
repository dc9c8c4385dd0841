#pragma once

#include <filesystem>

namespace ovisto {

// Makes `folder` and its missing parents for files the local Firebird server (account
// "firebird") must write. Every folder made here gets mode 0770 and owner firebird:firebird
// when this process runs as root, or group firebird otherwise. Folders that exist already are
// left as they are. Throws std::runtime_error naming the folder and the cause.
void CreateFolderForServer(const std::filesystem::path& folder);

}  // namespace ovisto
