#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/svcmgr/PidFile.h"

class QLocalServer;

namespace ovisto::console {

// One running copy of the console per user. The first copy holds an exclusive lock on
// "<runtime folder>/<name>.lock" for its whole life and listens on the local socket
// "<runtime folder>/<name>" (this user only); a later copy fails to take the lock, connects to
// that socket, which asks the first copy to come to the front, and ends. The runtime folder is
// $XDG_RUNTIME_DIR, else Qt's runtime location for the user.
//
// Acquire and ActivateRunningCopy need no application object; Listen runs on the window
// thread.
class TSingleInstance : public QObject {
 public:
  explicit TSingleInstance(const QString& name = "OvistoGUI");
  ~TSingleInstance() override;

  // True when this process is the first copy. A lock that cannot be made at all (no runtime
  // folder) counts as first copy: the console then runs without the guard.
  bool Acquire();
  // First copy: runs `activate` on the window thread for every later copy.
  void Listen(std::function<void()> activate);
  // A later copy: asks the first to come to the front; false when none answered.
  bool ActivateRunningCopy() const;

  const std::filesystem::path& SocketPath() const { return socketPath_; }

 private:
  std::filesystem::path socketPath_;
  std::optional<svcmgr::PidFile> lock_;
  QLocalServer* server_ = nullptr;
  std::function<void()> activate_;
};

}  // namespace ovisto::console
