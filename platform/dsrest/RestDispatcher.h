#pragma once
// Turns one HTTP request into its answer: method look-up, session look-up or creation,
// parameter collection and conversion, the call (inline or on the worker pool), and the body
//   {"result":[<var/out params in order>..., <return value>]}.
// Session ends: GET/POST /datasnap/rest/DSAdmin/CloseSession/ (or ClearSession)
// closes the session the request names and answers {"result":[]}.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/dsrest/MethodRegistry.h"
#include "platform/dsrest/RestResponse.h"
#include "platform/dsrest/RestTarget.h"
#include "platform/dsrest/SessionManager.h"
#include "platform/dsrest/WorkerPool.h"

namespace ovisto::dsrest {

class RestDispatcher {
 public:
  // Takes the answer of one request: called exactly once, on the calling thread or on a worker.
  using Responder = std::function<void(HttpResponse)>;

  // `retryAfter`: what the busy answer (503) asks clients to wait.
  RestDispatcher(std::string className, const MethodRegistry& registry, SessionManager& sessions,
                 WorkerPool& workers, std::chrono::seconds retryAfter);

  // Answers the request: at once when it needs no method call or the method runs inline, else
  // once a worker has run the call. A session is made for a request without a session id only
  // when it names a method that exists. When the method's lane is full the answer is 503 with
  // Retry-After.
  void Handle(HttpRequest request, const std::string& peerAddress, Responder respond) const;

 private:
  struct Call;
  void Run(const std::shared_ptr<Call>& call, bool admitted) const;
  HttpResponse Invoke(const std::shared_ptr<Call>& pending, bool admitted, bool& deferred) const;
  HttpResponse HandleAdmin(const HttpRequest& request, const RestTarget& target) const;
  HttpResponse BusyResponse(const HttpRequest& request) const;
  void AddSessionHeader(HttpResponse& response, const Session& session) const;

  const std::string className_;
  const MethodRegistry& registry_;
  SessionManager& sessions_;
  WorkerPool& workers_;
  const std::chrono::seconds retryAfter_;
};

// The session id a request names: query "sid" or "SESSIONID", else the header
// "Pragma: dssession=<id>"; empty when none. An empty query value counts as absent.
std::string RequestedSessionId(const HttpRequest& request, const RestTarget& target);

}  // namespace ovisto::dsrest
