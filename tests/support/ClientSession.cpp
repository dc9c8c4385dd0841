#include "tests/support/ClientSession.h"

#include <regex>
#include <stdexcept>

#include "tests/support/LoopbackServer.h"
#include "tests/support/ServiceUnderTest.h"

namespace ovisto::testing {

Reply ClientSession::Call(const std::string& method, const std::vector<std::string>& parameters) {
  Headers headers;
  // Before the first answer that names a session, no header is sent.
  if (!sid_.empty()) headers["Pragma"] = "dssession=" + sid_;
  const auto response = client_.Get(RestTarget(method, parameters), headers);
  // As the DataSnap client: the session an answer names is the one to go on with (a login
  // renews it).
  if (std::string id = SessionIdOf(response); !id.empty()) sid_ = std::move(id);
  return {response.result_int(), response.body()};
}

void ClientSession::LogInAndSelect() {
  const Reply login = Call("LoginJSON", {ServiceUnderTest::LoginRequest()});
  if (login.status != 200 || login.body.find("\"SESSIONID\"") == std::string::npos)
    throw std::runtime_error("LoginJSON failed: " + std::to_string(login.status) + " " +
                             login.body);
  const Reply selection = Call("SeleccionarBD", {std::to_string(kTestConnectionId), "{}"});
  // Only a 200 whose body holds "OK":"true" counts as a selected database.
  if (selection.status != 200 || selection.body.find(R"("OK":"true")") == std::string::npos)
    throw std::runtime_error("SeleccionarBD failed: " + std::to_string(selection.status) + " " +
                             selection.body);
}

std::string WithoutTime(const std::string& body) {
  // Static, so the pattern is compiled once; it matches only the exact two-digit, four-digit form
  // inside quotes.
  static const std::regex kTime(R"re("TIMEST":"\d\d-\d\d-\d{4} \d\d:\d\d:\d\d")re");
  return std::regex_replace(body, kTime, R"("TIMEST":"<t>")");
}

}  // namespace ovisto::testing
