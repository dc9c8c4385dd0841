#pragma once
// One client of the service: one TLS keep-alive connection and one session, named by the
// "Pragma: dssession=<id>" header of the latest answer that names one.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestClient.h"

namespace ovisto::testing {

struct Reply {
  unsigned status = 0;
  std::string body;
};

class ClientSession {
 public:
  explicit ClientSession(std::uint16_t port) : client_(port) {}

  // GET of the method with each parameter percent-encoded as one path segment.
  Reply Call(const std::string& method, const std::vector<std::string>& parameters = {});
  // LoginJSON, then SeleccionarBD of the test connection; throws with the answer when either fails.
  void LogInAndSelect();
  const std::string& Sid() const { return sid_; }

 private:
  TestClient client_;
  std::string sid_;
};

// The body with the "TIMEST" value replaced by "<t>" when it has the answer time's form
// (dd-mm-yyyy hh:nn:ss); a value of another form stays, so that a comparison shows it.
std::string WithoutTime(const std::string& body);

}  // namespace ovisto::testing
