/*
 * Builds the fixture for system database tests: a data root under a temporary folder with its ini
 * file, options that point SystemDatabase at the local test server, and helpers that run SQL on a
 * database file through that server. ClosedLoopbackPort finds a loopback port with no listener,
 * for tests of an unreachable server.
 */
#include "tests/service/systemdb/SystemDatabaseFixture.h"

#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/fb/Database.h"
#include "platform/fb/Script.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {

// dataRoot_ is declared after folder_, so the temporary folder exists when the paths are built.
// Only the root is created here; the data folder is left for SystemDatabase to make.
SystemDatabaseFixture::SystemDatabaseFixture()
    : dataRoot_(std::filesystem::path(folder_.Path()) / "Corvane" / "Ovisto"),
      defaultFolder_(dataRoot_ / "data"),
      ini_(dataRoot_ / "OVST.ini") {
  std::filesystem::create_directories(dataRoot_);
}

SystemDatabaseOptions SystemDatabaseFixture::Options() {
  SystemDatabaseOptions options;
  options.defaultFolder = defaultFolder_;
  // The host followed by a colon is put before a file path to form the connection name, the same
  // form that Query and Execute build.
  options.serverPrefix = std::string(kLocalServerHost) + ":";
  options.admin = LocalServerSettings();
  options.buildVersion = TVersion(1, 0, 1, 0);
  // The options keep a pointer to log_, so a SystemDatabase made from them must not outlive the
  // fixture.
  options.log = &log_;
  return options;
}

std::unique_ptr<SystemDatabase> SystemDatabaseFixture::Make(SystemDatabaseOptions options) {
  return std::make_unique<SystemDatabase>(ini_, std::move(options));
}

std::vector<std::vector<std::string>> SystemDatabaseFixture::Query(
    const std::filesystem::path& file, const std::string& sql) {
  return QueryRows(std::string(kLocalServerHost) + ":" + file.string(), sql);
}

void SystemDatabaseFixture::Execute(const std::filesystem::path& file, const std::string& script) {
  ExecuteScript(std::string(kLocalServerHost) + ":" + file.string(), script);
}

int ClosedLoopbackPort() {
  const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
  if (socketFd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname then reads which port was given.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(socketFd);
    throw std::runtime_error("bind on 127.0.0.1 failed");
  }
  close(socketFd);  // bound but never listening: connections to it are refused
  return ntohs(address.sin_port);
}

}  // namespace ovisto::testing
