#pragma once

// The program's special folders, resolved once per process.
//
// Folder            Variable that overrides it   Otherwise
// user app data     OVISTO_USER_DATA_DIR         $XDG_DATA_HOME, else $HOME/.local/share
// common app data   OVISTO_COMMON_DATA_DIR       /var/lib
// user documents    OVISTO_USER_DOCS_DIR         $XDG_DOCUMENTS_DIR, else its line in
//                                                $XDG_CONFIG_HOME/user-dirs.dirs (default
//                                                $HOME/.config), else $HOME/Documents
// common documents  OVISTO_COMMON_DOCS_DIR       /srv
//
// Each folder is created when missing; a folder that cannot be resolved or created stays an
// empty text. Folders carry no trailing slash.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace ovisto {

class TVistaPaths {
 public:
  // Answers the value of an environment variable, or nothing when it is unset.
  using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

  // The process-wide instance, created from the process environment by the first call
  // (thread-safe) and never destroyed.
  static TVistaPaths& GetInstance();

  // A separate instance resolved from the given environment (tests, tools).
  explicit TVistaPaths(const EnvLookup& environment);

  TVistaPaths(const TVistaPaths&) = delete;
  TVistaPaths& operator=(const TVistaPaths&) = delete;

  // Stores the product sub-path (a fragment beginning with '/', such as "/Corvane/Ovisto") and
  // creates it below both application-data folders. Folder texts callers built from an earlier
  // sub-path keep their value.
  void SetSubPath(const std::string& subPath);
  std::string GetSubPath() const;

  // Create user (or common) app data + sub-path with every missing level. False when the folder
  // already exists, when it cannot be created, or when the base folder is unknown (an empty
  // base would put the folder at the file-system root).
  bool CreateAppDataSubPath() const;
  bool CreateCommonAppDataSubPath() const;

  std::string GetAppDataPath() const { return appDataPath_; }
  std::string GetCommonAppDataPath() const { return commonAppDataPath_; }
  std::string GetPersonalPath() const { return personalPath_; }
  std::string GetCommonDocumentsPath() const { return commonDocumentsPath_; }

 private:
  void SetAppDataPath(const EnvLookup& environment, const std::string& fallback);
  void SetCommonAppDataPath(const EnvLookup& environment, const std::string& fallback);
  void SetPersonalPath(const EnvLookup& environment, const std::string& fallback);
  void SetCommonDocumentsPath(const EnvLookup& environment, const std::string& fallback);
  bool CreateSubPathBelow(const std::string& base) const;

  mutable std::mutex subPathLock_;
  std::string subPath_;
  // Set by the constructor only; read freely afterwards.
  std::string appDataPath_;
  std::string commonAppDataPath_;
  std::string personalPath_;
  std::string commonDocumentsPath_;
};

}  // namespace ovisto
