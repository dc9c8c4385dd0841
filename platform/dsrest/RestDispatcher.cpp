#include "platform/dsrest/RestDispatcher.h"

#include <boost/algorithm/string/trim.hpp>
#include <nlohmann/json.hpp>

#include "platform/dsrest/JsonDepth.h"
#include "platform/dsrest/RequestText.h"
#include "platform/rtl/AsciiCase.h"

namespace ovisto::dsrest {

namespace http = boost::beast::http;

namespace {

// Compared without regard to ASCII case and ahead of the configured class, so DSAdmin calls never
// reach the method registry or the session handling in Handle.
constexpr std::string_view kAdminClass = "DSAdmin";

// Request text quoted in an error answer: its first bytes only, cut between characters.
std::string Excerpt(std::string_view text) {
  constexpr std::size_t kLongest = 64;
  if (text.size() <= kLongest) return std::string(text);
  // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back until text[end]
  // starts one. With a two-byte character at bytes 63 and 64, the excerpt keeps 63 bytes plus
  // "...".
  std::size_t end = kLongest;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

// Plural(1, "parameter") gives "1 parameter"; Plural(0, ...) gives "0 parameters".
std::string Plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// A request whose JSON nests deeper than kMaxJsonDepth: answered 400 before anything
// parses it further or walks it recursively.
struct NestingTooDeep : std::runtime_error {
  // A type of its own, so Invoke can catch it ahead of std::exception and answer 400 instead of
  // the 500 that other failures get.
  NestingTooDeep()
      : std::runtime_error("The request nests JSON deeper than " + std::to_string(kMaxJsonDepth) +
                           " levels") {}
};

void RefuseDeepNesting(std::string_view text) {
  if (!JsonDepthWithin(text)) throw NestingTooDeep();
}

// Body parameters of POST and PUT: {"_parameters":[...]} gives its elements,
// any other JSON value is one parameter; a JSON string passes its text.
void AppendBodyParams(const std::string& body, std::vector<std::string>& params) {
  // A body of only whitespace adds no parameter, so a POST with no parameters may send an empty
  // body.
  if (boost::algorithm::trim_copy(body).empty()) return;
  // Checked on the raw text, so an over-deep body is refused with 400 before it is parsed.
  RefuseDeepNesting(body);
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(body);
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is the parser's position of the error; the excerpt quotes the start of the body.
    throw MethodError("The request body is not valid JSON (byte " + std::to_string(e.byte) +
                      "): " + Excerpt(body));
  }
  auto append = [&](const nlohmann::json& element) {
    // A JSON string passes its decoded text and anything else its compact dump: ["a",5,{"x":1}]
    // under _parameters gives a, 5 and {"x":1}.
    params.push_back(element.is_string() ? element.get<std::string>() : element.dump());
  };
  // Only an object holding an array under "_parameters" is unpacked; {"_parameters":3} or {"a":1}
  // becomes one parameter holding its whole dump.
  if (value.is_object() && value.contains("_parameters") && value["_parameters"].is_array()) {
    for (const auto& element : value["_parameters"]) append(element);
  } else {
    append(value);
  }
}

std::vector<CallContext::Argument> ConvertArguments(const MethodSpec& spec,
                                                    const std::vector<std::string>& inputs) {
  // The inputs are the path parameters followed by any body parameters, consumed in order with no
  // defaults, so their count must equal InputCount exactly.
  const auto expected = spec.InputCount();
  if (inputs.size() != expected) {
    throw MethodError("Method " + spec.name + " expects " + Plural(expected, "parameter") +
                      " but the request holds " + std::to_string(inputs.size()));
  }
  std::vector<CallContext::Argument> arguments;
  arguments.reserve(spec.params.size());
  // next walks the inputs apart from i because a TextOut parameter takes no input. For kinds
  // [Integer, TextOut, TextVar] and inputs ["7","x"], parameter 1 gets "7" and 7, parameter 2 gets
  // no text, and parameter 3 gets "x".
  std::size_t next = 0;
  for (std::size_t i = 0; i < spec.params.size(); ++i) {
    CallContext::Argument argument;
    argument.kind = spec.params[i];
    if (argument.kind != ParamKind::TextOut) argument.text = inputs[next++];
    if (argument.kind == ParamKind::Integer) {
      auto number = ParseInt32(argument.text);
      if (!number) {
        // The position i + 1 counts every declared parameter from 1, TextOut ones included.
        throw MethodError("Parameter " + std::to_string(i + 1) + " of method " + spec.name +
                          " must be an integer, got \"" + Excerpt(argument.text) + "\"");
      }
      argument.integer = *number;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

bool MatchesReturnKind(const MethodResult& result, ReturnKind kind) {
  switch (kind) {
    case ReturnKind::None: return std::holds_alternative<std::monostate>(result);
    case ReturnKind::Json: return std::holds_alternative<nlohmann::ordered_json>(result);
    case ReturnKind::Boolean: return std::holds_alternative<bool>(result);
    case ReturnKind::Text: return std::holds_alternative<std::string>(result);
  }
  // Reached only for a value outside the listed kinds, which then counts as a mismatch.
  return false;
}

nlohmann::ordered_json ResultArray(const MethodSpec& spec, CallContext& call,
                                   MethodResult& result) {
  auto values = nlohmann::ordered_json::array();
  // Each TextVar and TextOut parameter adds what call.Out(i) holds after the call, in declaration
  // order, before the return value. One TextOut left as "x" and a returned true give
  // {"result":["x",true]}.
  for (std::size_t i = 0; i < spec.params.size(); ++i) {
    if (spec.params[i] == ParamKind::TextVar || spec.params[i] == ParamKind::TextOut)
      values.push_back(call.Out(i));
  }
  std::visit(
      [&](auto& value) {
        // A method declared to return nothing adds no element, so its array holds only var and out
        // values.
        if constexpr (!std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
          values.push_back(std::move(value));
        }
      },
      result);
  return nlohmann::ordered_json{{"result", std::move(values)}};
}

}  // namespace

std::string RequestedSessionId(const HttpRequest& request, const RestTarget& target) {
  for (const std::string_view name : {"sid", "SESSIONID"}) {
    if (auto id = target.QueryValue({name}); id && !id->empty()) return *id;
  }
  auto [first, last] = request.equal_range(http::field::pragma);
  for (auto field = first; field != last; ++field) {
    std::string_view items(field->value().data(), field->value().size());
    while (!items.empty()) {
      const auto comma = items.find(',');
      auto item = boost::algorithm::trim_copy(std::string(items.substr(0, comma)));
      items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
      constexpr std::string_view kKey = "dssession=";
      // The item must be strictly longer than the key, so a bare "dssession=" names no session and
      // the search goes on.
      if (item.size() > kKey.size() &&
          rtl::EqualsIgnoringAsciiCase(std::string_view(item).substr(0, kKey.size()), kKey)) {
        return item.substr(kKey.size());
      }
    }
  }
  return {};
}

RestDispatcher::RestDispatcher(std::string className, const MethodRegistry& registry,
                               SessionManager& sessions, WorkerPool& workers,
                               std::chrono::seconds retryAfter)
    : className_(std::move(className)),
      registry_(registry),
      sessions_(sessions),
      workers_(workers),
      retryAfter_(retryAfter) {}

// One request on its way to its method.
struct RestDispatcher::Call {
  HttpRequest request;
  RestTarget target;
  const RegisteredMethod* method = nullptr;
  std::string lane;
  // A shared owner that keeps the session object alive while the call waits on a worker.
  std::shared_ptr<Session> session;
  std::string peerAddress;
  // Called once, either by Handle's busy path or by Run with the final answer.
  Responder respond;
};

void RestDispatcher::Handle(HttpRequest request, const std::string& peerAddress,
                            Responder respond) const {
  // Read before the request is moved into the Call; every early answer mirrors them.
  const auto version = request.version();
  const bool keepAlive = request.keep_alive();
  // Preflights are answered before the target is parsed, so OPTIONS works on any path.
  if (request.method() == http::verb::options)
    return respond(PreflightResponse(version, keepAlive));

  const std::string_view requestTarget(request.target().data(), request.target().size());
  auto target = ParseRestTarget(requestTarget);
  if (!target) {
    return respond(ErrorResponse(http::status::not_found, "Not found: " + Excerpt(requestTarget),
                                 version, keepAlive));
  }
  const auto verb = request.method();
  if (verb != http::verb::get && verb != http::verb::post && verb != http::verb::put) {
    auto response = ErrorResponse(
        http::status::method_not_allowed,
        "Request method " + std::string(request.method_string()) + " is not supported", version,
        keepAlive);
    response.set(http::field::allow, "GET, POST, PUT, OPTIONS");
    return respond(std::move(response));
  }
  // Admin calls skip session acquisition and creation; HandleAdmin reads the session id itself.
  if (rtl::EqualsIgnoringAsciiCase(target->className, kAdminClass))
    return respond(HandleAdmin(request, *target));

  const bool knownClass = rtl::EqualsIgnoringAsciiCase(target->className, className_);
  const RegisteredMethod* method = knownClass ? registry_.Find(target->methodName) : nullptr;

  std::shared_ptr<Session> session;
  const auto id = RequestedSessionId(request, *target);
  // A named session that cannot be acquired gets 403 before the method is checked, so a stale id
  // fails the same way for existing and missing methods.
  if (!id.empty() && !(session = sessions_.Acquire(id)))
    return respond(SessionExpiredResponse(version, keepAlive));
  // An unknown class and an unknown method both answer 500.
  if (method == nullptr) {
    // No session is made for a call that cannot run.
    auto response = ErrorResponse(
        http::status::internal_server_error,
        knownClass
            ? "Server method " + Excerpt(target->methodName) + " not found in class " + className_
            : "Server class " + Excerpt(target->className) + " not found",
        version, keepAlive);
    if (session) AddSessionHeader(response, *session);
    return respond(std::move(response));
  }
  // created marks a session made for this call, so a refused submission can close it again and
  // leave no session behind.
  const bool created = !session;
  if (created) session = sessions_.Create();
  // Set on every call, so the session records the address of its latest client.
  session->SetClientAddress(peerAddress);

  std::string lane = method->spec.lane;
  // laneOf appends a suffix computed from the session, so one method's calls can fall into
  // different lanes; lane "db" with suffix "-42" gives "db-42".
  if (method->spec.laneOf) lane += method->spec.laneOf(*session);
  // The Call is shared because the worker's lambda and any deferred rerun hold it, keeping the
  // request, session and responder alive after Handle returns.
  auto call =
      std::make_shared<Call>(Call{std::move(request), std::move(*target), method, std::move(lane),
                                  session, peerAddress, std::move(respond)});
  // admitted is true, so an inline method skips its admission hook and answers on this network
  // thread.
  if (method->spec.runsInline) return Run(call, true);
  // When Submit returns false the call never runs and is answered here with 503.
  if (!workers_.Submit(call->lane, [this, call] { Run(call, false); })) {
    auto response = BusyResponse(call->request);
    if (created)
      sessions_.Close(session->Id());
    else
      AddSessionHeader(response, *session);
    call->respond(std::move(response));
  }
}

void RestDispatcher::Run(const std::shared_ptr<Call>& call, bool admitted) const {
  bool deferred = false;
  // Invoke sets deferred when it has resubmitted the call with a delay; the answer then comes from
  // that later Run, and responding here would answer twice.
  HttpResponse response = Invoke(call, admitted, deferred);
  if (deferred) return;
  call->respond(std::move(response));
}

HttpResponse RestDispatcher::Invoke(const std::shared_ptr<Call>& pending, bool admitted,
                                    bool& deferred) const {
  Call& call = *pending;
  const HttpRequest& request = call.request;
  const auto version = request.version();
  const bool keepAlive = request.keep_alive();
  const RegisteredMethod& method = *call.method;
  auto fail = [&](const std::string& message) {
    auto response = ErrorResponse(http::status::internal_server_error, message, version, keepAlive);
    AddSessionHeader(response, *call.session);
    return response;
  };

  try {
    // A copy, so a deferred rerun starts again from the path parameters and does not append the
    // body twice.
    auto inputs = call.target.params;
    // Path parameters may carry JSON as well, so each one is depth-checked before the method sees
    // it.
    for (const auto& param : inputs) RefuseDeepNesting(param);
    // GET ignores any body; POST and PUT add body parameters after the path ones.
    if (request.method() != http::verb::get) AppendBodyParams(request.body(), inputs);
    CallContext context(sessions_, call.session, call.peerAddress, method.spec,
                        ConvertArguments(method.spec, inputs));
    // Admission is asked once per call, because the rerun it schedules passes admitted as true.
    if (method.admission && !admitted) {
      // A result of nullopt refuses the call with 503, a positive wait reruns it on its lane after
      // that many milliseconds, and zero or less runs it now. A positive wait whose delayed
      // submission is refused also ends in 503.
      const std::optional<std::chrono::milliseconds> wait = method.admission(context);
      if (wait && wait->count() > 0 &&
          workers_.Submit(
              call.lane, [this, pending] { Run(pending, true); }, *wait)) {
        deferred = true;
        return {};
      }
      if (!wait || wait->count() > 0) {
        auto response = BusyResponse(request);
        AddSessionHeader(response, *call.session);
        return response;
      }
    }
    // Reached only once the call is admitted, so a deferred or refused call never gets here.
    context.Session().EnsureObject();
    MethodResult result = method.invoke(context);
    // A result whose variant differs from the declared ReturnKind is answered with 500 instead of
    // a body of the wrong shape.
    if (!MatchesReturnKind(result, method.spec.returns)) {
      return fail("Server method " + method.spec.name +
                  " returned a value of another kind than it declares");
    }
    // PUT answers 201 Created; GET and POST answer 200.
    const auto status =
        request.method() == http::verb::put ? http::status::created : http::status::ok;
    auto response =
        JsonResponse(status, ResultArray(method.spec, context, result), version, keepAlive);
    // A renewed session answers under its new id; every other call under the id it came with.
    AddSessionHeader(response, context.Session());
    return response;
  } catch (const NestingTooDeep& e) {
    auto response = ErrorResponse(http::status::bad_request, e.what(), version, keepAlive);
    AddSessionHeader(response, *call.session);
    return response;
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("Server method " + method.spec.name + " failed with an unknown error");
  }
}

HttpResponse RestDispatcher::BusyResponse(const HttpRequest& request) const {
  auto response =
      ErrorResponse(http::status::service_unavailable, "The server is busy; try again later",
                    request.version(), request.keep_alive());
  // Retry-After is given in whole seconds, taken from the constructor's retryAfter.
  response.set(http::field::retry_after, std::to_string(retryAfter_.count()));
  return response;
}

HttpResponse RestDispatcher::HandleAdmin(const HttpRequest& request,
                                         const RestTarget& target) const {
  const auto version = request.version();
  const bool keepAlive = request.keep_alive();
  // Method names compare without ASCII case; a quoted name arrives unquoted because
  // ParseRestTarget strips the quotes.
  if (!rtl::EqualsIgnoringAsciiCase(target.methodName, "CloseSession") &&
      !rtl::EqualsIgnoringAsciiCase(target.methodName, "ClearSession")) {
    return ErrorResponse(
        http::status::internal_server_error,
        "Server method " + Excerpt(target.methodName) + " not found in class DSAdmin", version,
        keepAlive);
  }
  const auto id = RequestedSessionId(request, target);
  // With no id there is nothing to close and the answer is still 200; an id the manager cannot
  // close gets 403.
  if (!id.empty() && !sessions_.Close(id)) {
    return SessionExpiredResponse(version, keepAlive);
  }
  return JsonResponse(http::status::ok,
                      nlohmann::ordered_json{{"result", nlohmann::ordered_json::array()}}, version,
                      keepAlive);
}

void RestDispatcher::AddSessionHeader(HttpResponse& response, const Session& session) const {
  response.set(http::field::pragma, "dssession=" + session.Id() + ",dssessionexpires=" +
                                        std::to_string(sessions_.Remaining(session).count()));
}

}  // namespace ovisto::dsrest
