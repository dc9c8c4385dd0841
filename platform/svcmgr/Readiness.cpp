#include "platform/svcmgr/Readiness.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ovisto::svcmgr {

bool NotifyServiceManager(std::string_view state) {
  const char* socketName = std::getenv("NOTIFY_SOCKET");
  if (socketName == nullptr) return false;
  const std::string name = socketName;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path ("/run/...") or an abstract name ("@..." stands for a leading NUL byte).
  if (name.size() < 2 || name.size() >= sizeof(address.sun_path) ||
      (name[0] != '/' && name[0] != '@'))
    return false;
  std::memcpy(address.sun_path, name.data(), name.size());
  if (name[0] == '@') address.sun_path[0] = '\0';
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());

  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const ssize_t sent = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), length);
  ::close(fd);
  return sent == static_cast<ssize_t>(state.size());
}

}  // namespace ovisto::svcmgr
