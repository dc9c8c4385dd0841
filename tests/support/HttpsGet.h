#pragma once

#include <filesystem>
#include <string>

namespace ovisto::testing {

struct HttpsAnswer {
  long status = 0;  // 0: no answer (connection refused, TLS failure...)
  std::string body;
  std::string headers;
};

// GET https://127.0.0.1:<port><path>, trusting `caFile`.
HttpsAnswer HttpsGet(int port, const std::string& path, const std::filesystem::path& caFile);

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

}  // namespace ovisto::testing
