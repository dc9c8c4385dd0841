/*
 * Starts REST servers on loopback with the shared test certificate, and forms the client side of
 * their URLs and session header.
 */
#include "tests/support/LoopbackServer.h"

#include <algorithm>

#include <boost/beast/http/field.hpp>

#include "tests/support/TestCertificates.h"

namespace ovisto::testing {

dsrest::ServerSettings LoopbackServerSettings(std::size_t threads) {
  const auto& files = TestCertificates::Shared();
  dsrest::ServerSettings settings;
  settings.address = "127.0.0.1";
  // Port 0 lets the system pick a free port when the server starts.
  settings.port = 0;
  settings.threads = threads;
  // At least two workers: threads 1 gives 2 workers, threads 4 gives 4.
  settings.workers = std::max<std::size_t>(threads, 2);
  // Certificate, encrypted key and its pass key all come from the shared test files.
  settings.tls = {files.certificate, files.encryptedKey, files.passKey};
  return settings;
}

std::unique_ptr<dsrest::Server> StartLoopbackServer(dsrest::MethodRegistry registry,
                                                    std::size_t threads,
                                                    dsrest::SessionObjectFactory sessionObjects) {
  auto server = std::make_unique<dsrest::Server>(LoopbackServerSettings(threads),
                                                 std::move(registry), std::move(sessionObjects));
  server->Start();
  return server;
}

std::string RestTarget(std::string_view method, const std::vector<std::string>& parameters) {
  // With no parameters the target is kRest + "<method>/"; each parameter adds one encoded segment
  // and a slash.
  std::string target = kRest + std::string(method) + "/";
  for (const std::string& parameter : parameters) target += PercentEncoded(parameter) + "/";
  return target;
}

std::string SessionIdOf(const Response& response) {
  constexpr std::string_view kKey = "dssession=";
  const std::string pragma(response[boost::beast::http::field::pragma]);
  const auto at = pragma.find(kKey);
  if (at == std::string::npos) return {};
  const auto start = at + kKey.size();
  // "dssession=abc,dssessionexpires=5" gives "abc"; with no comma, find returns npos and substr
  // takes the rest of the header.
  return pragma.substr(start, pragma.find(',', start) - start);
}

}  // namespace ovisto::testing
