#pragma once

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ovisto::console {

// One HTTPS GET of the console towards an outside service (libcurl). Only https addresses are
// fetched; the peer's certificate and host name are verified; redirects are not followed (they
// would carry the credentials elsewhere); the answer's body is kept up to 64 KiB.
struct HttpsRequest {
  std::string url;        // complete address, query already encoded
  std::string user;       // with a password: basic authentication in the Authorization header
  std::string password;   // never part of the address, never logged
  std::string userAgent;  // sent as User-Agent
  std::string caFile;     // extra CA bundle to trust; empty: the system's
  // The whole request (connect, send, answer) must end within `timeout`; the connection must be
  // made within `connectTimeout` (zero: the smaller of `timeout` and 15 seconds).
  std::chrono::milliseconds timeout{20000};
  std::chrono::milliseconds connectTimeout{0};
  // Set by the owner to cut a running request short (the request then fails).
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpsResponse {
  long status = 0;
  std::string body;
};

// No answer arrived: libcurl's description, and whether the secure connection was never made
// (name not resolved, connection refused, certificate not trusted, connect time-out) rather
// than lost or timed out afterwards.
class HttpsError : public std::runtime_error {
 public:
  HttpsError(const std::string& message, bool notConnected)
      : std::runtime_error(message), notConnected_(notConnected) {}
  bool NotConnected() const { return notConnected_; }

 private:
  bool notConnected_;
};

// Runs the request on the calling thread and returns the answer, whatever its status. Throws
// HttpsError when no answer arrives (address refused, connection refused, name not resolved,
// certificate not trusted, time-out, cancelled).
HttpsResponse HttpsGet(const HttpsRequest& request);

// `text` percent-encoded for one value of a query: everything but letters, digits and "-._~".
std::string QueryValue(std::string_view text);

}  // namespace ovisto::console
