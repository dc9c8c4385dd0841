#pragma once

// A server of the REST layer on 127.0.0.1 as the suites and load drivers start it, and the
// client side of its URLs and session header.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dsrest/Server.h"
#include "tests/support/TestClient.h"

namespace ovisto::testing {

inline constexpr const char* kRest = "/datasnap/rest/TOvistoServerMethods/";

// 127.0.0.1, a free port, `threads` network threads and as many workers (at least 2), the shared
// test certificate with its encrypted key.
dsrest::ServerSettings LoopbackServerSettings(std::size_t threads);

// A server with `registry` on LoopbackServerSettings(threads), started.
std::unique_ptr<dsrest::Server> StartLoopbackServer(
    dsrest::MethodRegistry registry, std::size_t threads,
    dsrest::SessionObjectFactory sessionObjects = {});

// kRest + "<method>/<p1>/<p2>/.../": every parameter percent-encoded as one path segment.
std::string RestTarget(std::string_view method, const std::vector<std::string>& parameters = {});

// The session id the answer's "Pragma: dssession=<id>,dssessionexpires=<ms>" names; empty when
// it names none.
std::string SessionIdOf(const Response& response);

}  // namespace ovisto::testing
