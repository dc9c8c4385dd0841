#include "tests/support/ClientSession.h"

#include <regex>
#include <stdexcept>

#include <boost/beast/http/field.hpp>

#include "tests/support/ServiceUnderTest.h"

namespace ovisto::testing {
namespace {

constexpr const char* kRest = "/datasnap/rest/TOvistoServerMethods/";

// "dssession=<id>,dssessionexpires=<ms>" -> <id>
std::string SessionOf(std::string_view pragma) {
  constexpr std::string_view key = "dssession=";
  const auto at = pragma.find(key);
  if (at == std::string_view::npos) return {};
  const auto start = at + key.size();
  return std::string(pragma.substr(start, pragma.find(',', start) - start));
}

}  // namespace

Reply ClientSession::Call(const std::string& method, const std::vector<std::string>& parameters) {
  std::string target = kRest + method + "/";
  for (const std::string& parameter : parameters) target += testing::PercentEncoded(parameter) + "/";
  testing::Headers headers;
  if (!sid_.empty()) headers["Pragma"] = "dssession=" + sid_;
  const auto response = client_.get(target, headers);
  if (sid_.empty()) sid_ = SessionOf(std::string(response[boost::beast::http::field::pragma]));
  return {response.result_int(), response.body()};
}

void ClientSession::LogInAndSelect() {
  const Reply login = Call("LoginJSON", {ServiceUnderTest::LoginRequest()});
  if (login.status != 200 || login.body.find("\"SESSIONID\"") == std::string::npos)
    throw std::runtime_error("LoginJSON failed: " + std::to_string(login.status) + " " + login.body);
  const Reply selection = Call("SeleccionarBD", {std::to_string(kTestConnectionId), "{}"});
  if (selection.status != 200 || selection.body.find(R"("OK":"true")") == std::string::npos)
    throw std::runtime_error("SeleccionarBD failed: " + std::to_string(selection.status) + " " + selection.body);
}

std::string WithoutTime(const std::string& body) {
  static const std::regex time(R"re("TIMEST":"\d\d-\d\d-\d{4} \d\d:\d\d:\d\d")re");
  return std::regex_replace(body, time, R"("TIMEST":"<t>")");
}

}  // namespace ovisto::testing
