#pragma once

#include <atomic>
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
  long timeoutSeconds = 20;
  // Set by the owner to cut a running request short (the request then fails).
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpsResponse {
  long status = 0;
  std::string body;
};

// Runs the request on the calling thread and returns the answer, whatever its status. Throws
// std::runtime_error with libcurl's description when no answer arrives (address refused,
// connection refused, name not resolved, certificate not trusted, time-out, cancelled).
HttpsResponse HttpsGet(const HttpsRequest& request);

// `text` percent-encoded for one value of a query: everything but letters, digits and "-._~".
std::string QueryValue(std::string_view text);

}  // namespace ovisto::console
