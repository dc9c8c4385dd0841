/*
 * Keeps one console process per user with two mechanisms built from the same path, the runtime
 * folder plus the given name. Acquire takes an exclusive lock on that path plus ".lock". Listen,
 * run by the first copy after a successful Acquire, opens a local socket, restricted to this user,
 * that runs the stored callback once for each connection it accepts. ActivateRunningCopy, run by a
 * later copy, only connects to that socket and closes it again: the connection itself is the
 * signal, and no data is sent.
 */
#include "console/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ovisto::console {

namespace {

// XDG_RUNTIME_DIR is used only when it is set and not empty; an empty value falls through to Qt's
// runtime location.
std::filesystem::path RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return runtime;
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& name)
    : socketPath_(RuntimeFolder() / name.toStdString()) {}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Acquire() {
  std::filesystem::path lockPath = socketPath_;
  lockPath += ".lock";
  try {
    // lock_ keeps the PidFile object for as long as this instance lives.
    lock_.emplace(lockPath);
    lock_->Publish();
    return true;
  } catch (const std::system_error& error) {
    // Only EWOULDBLOCK, meaning another process holds the lock, makes this a later copy; any other
    // failure returns true, so the console then runs without the guard.
    return error.code().value() != EWOULDBLOCK;
  }
}

void TSingleInstance::Listen(std::function<void()> activate) {
  activate_ = std::move(activate);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = QString::fromStdString(socketPath_.string());
  // We hold the lock: a socket left there belongs to a copy that ended without removing it.
  QLocalServer::removeServer(path);
  server_->listen(path);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      socket->disconnectFromServer();
      socket->deleteLater();
      if (activate_) activate_();
    }
  });
}

bool TSingleInstance::ActivateRunningCopy() const {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketPath_.string();
  // sun_path must also hold the terminating NUL, so a path of sizeof(sun_path) characters or more
  // cannot be addressed and reports that no copy answered.
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // The first copy may still be starting: it listens once its window exists.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A fresh socket is made for each attempt because a socket whose connect failed is not reused;
    // it is closed at once whether or not the connection succeeded.
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (connected) return true;
    ::usleep(100'000);
  }
  return false;
}

}  // namespace ovisto::console
