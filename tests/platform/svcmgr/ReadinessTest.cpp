/*
 * Checks NotifyServiceManager, which sends a state text as one datagram to the socket named in
 * NOTIFY_SOCKET. A listener bound to a file path or to an abstract name must receive exactly that
 * text. Without the variable, or with a relative name, it returns false. TearDown clears the
 * variable so no test inherits it.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/svcmgr/Readiness.h"
#include "tests/support/TempFolder.h"

namespace ovisto::svcmgr {
namespace {

// A datagram socket standing in for the service manager's notify socket.
class NotifyListener {
 public:
  // The name is copied without a terminating zero, and a leading '@' becomes a zero byte, which
  // selects the abstract namespace. The address length is computed from the name's size so that
  // the abstract name matches exactly.
  explicit NotifyListener(const std::string& name) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name[0] == '@') address.sun_path[0] = '\0';
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    // A two-second receive timeout makes Receive give an empty string instead of blocking forever
    // when nothing is sent.
    timeval timeout{2, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~NotifyListener() { ::close(fd_); }
  bool Bound() const { return bound_; }
  std::string Receive() {
    char buffer[256];
    // On timeout or error recv returns -1, and the result is an empty string.
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

class Readiness : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv("NOTIFY_SOCKET"); }
};

TEST_F(Readiness, SendsTheStateToAPathSocket) {
  testing::TempFolder folder;
  const std::string name = (folder.Path() / "notify").string();
  NotifyListener listener(name);
  ASSERT_TRUE(listener.Bound());
  ::setenv("NOTIFY_SOCKET", name.c_str(), 1);
  EXPECT_TRUE(NotifyServiceManager("READY=1"));
  EXPECT_EQ(listener.Receive(), "READY=1");
}

TEST_F(Readiness, SendsTheStateToAnAbstractSocket) {
  const std::string name = "@ovisto-notify-test-" + std::to_string(::getpid());
  NotifyListener listener(name);
  ASSERT_TRUE(listener.Bound());
  ::setenv("NOTIFY_SOCKET", name.c_str(), 1);
  EXPECT_TRUE(NotifyServiceManager("STOPPING=1"));
  EXPECT_EQ(listener.Receive(), "STOPPING=1");
}

TEST_F(Readiness, WithoutOrWithAMalformedSocketNameNothingIsSent) {
  ::unsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(NotifyServiceManager("READY=1"));
  ::setenv("NOTIFY_SOCKET", "relative/name", 1);
  EXPECT_FALSE(NotifyServiceManager("READY=1"));
}

}  // namespace
}  // namespace ovisto::svcmgr
