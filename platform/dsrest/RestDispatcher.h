#pragma once
// Turns one HTTP request into its answer: session look-up or creation, method
// look-up, parameter collection and conversion, the call, and the result body
//   {"result":[<var/out params in order>..., <return value>]}.
// Session ends: GET/POST /datasnap/rest/DSAdmin/CloseSession/ (or ClearSession)
// closes the session the request names and answers {"result":[]}.

#include <string>

#include "platform/dsrest/MethodRegistry.h"
#include "platform/dsrest/RestResponse.h"
#include "platform/dsrest/RestTarget.h"
#include "platform/dsrest/SessionManager.h"

namespace ovisto::dsrest {

class RestDispatcher {
 public:
  RestDispatcher(std::string className, const MethodRegistry& registry, SessionManager& sessions);

  HttpResponse Handle(const HttpRequest& request, const std::string& peerAddress) const;

 private:
  HttpResponse HandleCall(const HttpRequest& request, const RestTarget& target,
                          Session& session) const;
  HttpResponse HandleAdmin(const HttpRequest& request, const RestTarget& target) const;
  void AddSessionHeader(HttpResponse& response, const Session& session) const;

  const std::string className_;
  const MethodRegistry& registry_;
  SessionManager& sessions_;
};

// The session id a request names: query "sid" or "SESSIONID", else the header
// "Pragma: dssession=<id>"; empty when none.
std::string RequestedSessionId(const HttpRequest& request, const RestTarget& target);

}  // namespace ovisto::dsrest
