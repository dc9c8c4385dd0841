/*
 * Checks that a downloaded installer is a regular file, adds its owner's execute bit and starts it
 * detached through QProcess. The first step that fails is reported as text.
 */
#include "console/InstallerLaunch.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <system_error>

namespace ovisto::console {

bool StartInstaller(const std::filesystem::path& installer, std::string& failure) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_regular_file(installer, error)) {
    failure = "the installer " + installer.string() + " does not exist";
    return false;
  }
  // perm_options::add keeps the existing mode bits and only sets owner_exec.
  fs::permissions(installer, fs::perms::owner_exec, fs::perm_options::add, error);
  if (error) {
    failure = "cannot make " + installer.string() + " executable: " + error.message();
    return false;
  }
  const QString program = QString::fromStdString(installer.string());
  const QString folder = QString::fromStdString(installer.parent_path().string());
  if (!QProcess::startDetached(program, QStringList(), folder)) {
    failure = "cannot start " + installer.string();
    return false;
  }
  return true;
}

}  // namespace ovisto::console
