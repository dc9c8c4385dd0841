/*
 * Resolves four base folders (user data, shared data, user documents, shared documents) from
 * environment variables, with fixed defaults, and creates each one when the object is built. The
 * process-wide instance reads the real environment, while the constructor accepts any lookup
 * function. A sub-path, kept under its own lock, is appended to both data folders and created
 * below them.
 */
#include "shared/SpecialFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ovisto {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A variable that holds an absolute path; empty or relative values count as unset, as the
// XDG base-directory rules say.
std::optional<std::string> AbsoluteFrom(const TVistaPaths::EnvLookup& environment,
                                        const std::string& name) {
  std::optional<std::string> value = environment(name);
  // Empty or relative values such as "data" give nullopt, so the caller moves on to its next
  // candidate.
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return value;
}

std::optional<std::string> Home(const TVistaPaths::EnvLookup& environment) {
  return AbsoluteFrom(environment, "HOME");
}

// XDG_DOCUMENTS_DIR="$HOME/Documentos" in user-dirs.dirs, as xdg-user-dirs writes it.
std::optional<std::string> DocumentsFromUserDirsFile(const TVistaPaths::EnvLookup& environment,
                                                     const std::string& home) {
  const std::string configHome =
      AbsoluteFrom(environment, "XDG_CONFIG_HOME").value_or(home + "/.config");
  std::ifstream file(configHome + "/user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=";
  for (std::string line; std::getline(file, line);) {
    // A prefix test: only lines that begin exactly with the key are used, so lines with leading
    // spaces or a '#' are ignored.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // With home "/home/u", the line XDG_DOCUMENTS_DIR="$HOME/Documentos" yields
    // "/home/u/Documentos"; a value that is still not absolute is skipped and reading continues.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return std::nullopt;
}

// The folder without trailing slashes, created when missing; empty when that fails.
std::string Established(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code error;
  if (fs::is_directory(folder, error)) return folder;
  fs::create_directories(folder, error);
  // create_directories reports an error when it cannot create the folder, for example when a
  // regular file already has that name; the caller then gets an empty text.
  return error ? std::string() : folder;
}

std::string ResolvedOr(const std::optional<std::string>& folder, const std::string& fallback) {
  if (!folder) return fallback;
  std::string established = Established(*folder);
  // The constructor passes an empty fallback, so a folder that cannot be created leaves that path
  // empty, and CreateSubPathBelow then refuses to work under it.
  return established.empty() ? fallback : established;
}

}  // namespace

TVistaPaths& TVistaPaths::GetInstance() {
  // The instance is allocated and never deleted, so it survives static destruction and stays
  // usable during process exit.
  static TVistaPaths* const kInstance = new TVistaPaths(ProcessEnvironment);  // never freed
  return *kInstance;
}

TVistaPaths::TVistaPaths(const EnvLookup& environment) {
  SetAppDataPath(environment, "");
  SetCommonAppDataPath(environment, "");
  SetPersonalPath(environment, "");
  SetCommonDocumentsPath(environment, "");
}

void TVistaPaths::SetAppDataPath(const EnvLookup& environment, const std::string& fallback) {
  std::optional<std::string> folder = AbsoluteFrom(environment, "OVISTO_USER_DATA_DIR");
  if (!folder) folder = AbsoluteFrom(environment, "XDG_DATA_HOME");
  if (!folder) {
    if (auto home = Home(environment)) folder = *home + "/.local/share";
  }
  appDataPath_ = ResolvedOr(folder, fallback);
}

void TVistaPaths::SetCommonAppDataPath(const EnvLookup& environment, const std::string& fallback) {
  const std::optional<std::string> folder = AbsoluteFrom(environment, "OVISTO_COMMON_DATA_DIR");
  // The shared data folder ignores XDG variables: it is the override or "/var/lib".
  commonAppDataPath_ = ResolvedOr(folder.value_or("/var/lib"), fallback);
}

void TVistaPaths::SetPersonalPath(const EnvLookup& environment, const std::string& fallback) {
  std::optional<std::string> folder = AbsoluteFrom(environment, "OVISTO_USER_DOCS_DIR");
  if (!folder) folder = AbsoluteFrom(environment, "XDG_DOCUMENTS_DIR");
  if (!folder) {
    if (auto home = Home(environment)) {
      // Precedence: the Ovisto override, then XDG_DOCUMENTS_DIR from the environment, then the
      // user-dirs file, then "$HOME/Documents".
      folder = DocumentsFromUserDirsFile(environment, *home).value_or(*home + "/Documents");
    }
  }
  personalPath_ = ResolvedOr(folder, fallback);
}

void TVistaPaths::SetCommonDocumentsPath(const EnvLookup& environment,
                                         const std::string& fallback) {
  const std::optional<std::string> folder = AbsoluteFrom(environment, "OVISTO_COMMON_DOCS_DIR");
  commonDocumentsPath_ = ResolvedOr(folder.value_or("/srv"), fallback);
}

void TVistaPaths::SetSubPath(const std::string& subPath) {
  {
    std::lock_guard lock(subPathLock_);
    // The lock is released before the folders are created, because CreateSubPathBelow reads the
    // sub-path through GetSubPath, which takes the same lock.
    subPath_ = subPath;
  }
  CreateAppDataSubPath();
  CreateCommonAppDataSubPath();
}

std::string TVistaPaths::GetSubPath() const {
  std::lock_guard lock(subPathLock_);
  return subPath_;
}

bool TVistaPaths::CreateAppDataSubPath() const {
  return CreateSubPathBelow(appDataPath_);
}

bool TVistaPaths::CreateCommonAppDataSubPath() const {
  return CreateSubPathBelow(commonAppDataPath_);
}

bool TVistaPaths::CreateSubPathBelow(const std::string& base) const {
  if (base.empty()) return false;
  // Plain concatenation without a separator: the sub-path must start with '/', as in "/var/lib" +
  // "/ovisto" giving "/var/lib/ovisto".
  const fs::path folder = base + GetSubPath();
  std::error_code error;
  // True only when the folder was created by this call; an empty base, an existing folder or a
  // failed creation all give false.
  if (fs::exists(folder, error)) return false;
  return fs::create_directories(folder, error) && !error;
}

}  // namespace ovisto
