#include "platform/dsrest/RestDispatcher.h"

#include <boost/algorithm/string/trim.hpp>
#include <nlohmann/json.hpp>

#include "platform/dsrest/JsonDepth.h"
#include "platform/dsrest/RequestText.h"
#include "platform/rtl/AsciiCase.h"

namespace ovisto::dsrest {

namespace http = boost::beast::http;

namespace {

constexpr std::string_view kAdminClass = "DSAdmin";

std::string Plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// A request whose JSON nests deeper than kMaxJsonDepth: answered 400 before anything
// parses it further or walks it recursively.
struct NestingTooDeep : std::runtime_error {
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
  if (boost::algorithm::trim_copy(body).empty()) return;
  RefuseDeepNesting(body);
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(body);
  } catch (const nlohmann::json::parse_error& e) {
    throw MethodError(std::string("The request body is not valid JSON: ") + e.what());
  }
  auto append = [&](const nlohmann::json& element) {
    params.push_back(element.is_string() ? element.get<std::string>() : element.dump());
  };
  if (value.is_object() && value.contains("_parameters") && value["_parameters"].is_array()) {
    for (const auto& element : value["_parameters"]) append(element);
  } else {
    append(value);
  }
}

std::vector<CallContext::Argument> ConvertArguments(const MethodSpec& spec,
                                                    const std::vector<std::string>& inputs) {
  const auto expected = spec.InputCount();
  if (inputs.size() != expected) {
    throw MethodError("Method " + spec.name + " expects " + Plural(expected, "parameter") +
                      " but the request holds " + std::to_string(inputs.size()));
  }
  std::vector<CallContext::Argument> arguments;
  arguments.reserve(spec.params.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < spec.params.size(); ++i) {
    CallContext::Argument argument;
    argument.kind = spec.params[i];
    if (argument.kind != ParamKind::TextOut) argument.text = inputs[next++];
    if (argument.kind == ParamKind::Integer) {
      auto number = ParseInt32(argument.text);
      if (!number) {
        throw MethodError("Parameter " + std::to_string(i + 1) + " of method " + spec.name +
                          " must be an integer, got \"" + argument.text + "\"");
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
  return false;
}

nlohmann::ordered_json ResultArray(const MethodSpec& spec, CallContext& call,
                                   MethodResult& result) {
  auto values = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < spec.params.size(); ++i) {
    if (spec.params[i] == ParamKind::TextVar || spec.params[i] == ParamKind::TextOut)
      values.push_back(call.Out(i));
  }
  std::visit(
      [&](auto& value) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
          values.push_back(std::move(value));
        }
      },
      result);
  return nlohmann::ordered_json{{"result", std::move(values)}};
}

}  // namespace

std::string RequestedSessionId(const HttpRequest& request, const RestTarget& target) {
  if (auto id = target.QueryValue({"sid", "SESSIONID"})) return *id;
  auto [first, last] = request.equal_range(http::field::pragma);
  for (auto field = first; field != last; ++field) {
    std::string_view items(field->value().data(), field->value().size());
    while (!items.empty()) {
      const auto comma = items.find(',');
      auto item = boost::algorithm::trim_copy(std::string(items.substr(0, comma)));
      items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
      constexpr std::string_view kKey = "dssession=";
      if (item.size() > kKey.size() &&
          rtl::EqualsIgnoringAsciiCase(std::string_view(item).substr(0, kKey.size()), kKey)) {
        return item.substr(kKey.size());
      }
    }
  }
  return {};
}

RestDispatcher::RestDispatcher(std::string className, const MethodRegistry& registry,
                               SessionManager& sessions)
    : className_(std::move(className)), registry_(registry), sessions_(sessions) {}

HttpResponse RestDispatcher::Handle(const HttpRequest& request,
                                    const std::string& peerAddress) const {
  const auto version = request.version();
  const bool keepAlive = request.keep_alive();
  if (request.method() == http::verb::options) return PreflightResponse(version, keepAlive);

  const std::string_view requestTarget(request.target().data(), request.target().size());
  auto target = ParseRestTarget(requestTarget);
  if (!target) {
    return ErrorResponse(http::status::not_found, "Not found: " + std::string(requestTarget),
                         version, keepAlive);
  }
  const auto verb = request.method();
  if (verb != http::verb::get && verb != http::verb::post && verb != http::verb::put) {
    auto response = ErrorResponse(
        http::status::method_not_allowed,
        "Request method " + std::string(request.method_string()) + " is not supported", version,
        keepAlive);
    response.set(http::field::allow, "GET, POST, PUT, OPTIONS");
    return response;
  }
  if (rtl::EqualsIgnoringAsciiCase(target->className, kAdminClass))
    return HandleAdmin(request, *target);

  std::shared_ptr<Session> session;
  const auto id = RequestedSessionId(request, *target);
  if (id.empty()) {
    session = sessions_.Create();
  } else if (!(session = sessions_.Acquire(id))) {
    return SessionExpiredResponse(version, keepAlive);
  }
  session->SetClientAddress(peerAddress);

  auto response = HandleCall(request, *target, *session);
  AddSessionHeader(response, *session);
  return response;
}

HttpResponse RestDispatcher::HandleCall(const HttpRequest& request, const RestTarget& target,
                                        Session& session) const {
  const auto version = request.version();
  const bool keepAlive = request.keep_alive();
  auto fail = [&](const std::string& message) {
    return ErrorResponse(http::status::internal_server_error, message, version, keepAlive);
  };

  if (!rtl::EqualsIgnoringAsciiCase(target.className, className_))
    return fail("Server class " + target.className + " not found");
  const RegisteredMethod* method = registry_.Find(target.methodName);
  if (!method)
    return fail("Server method " + target.methodName + " not found in class " + className_);

  try {
    auto inputs = target.params;
    for (const auto& param : inputs) RefuseDeepNesting(param);
    if (request.method() != http::verb::get) AppendBodyParams(request.body(), inputs);
    CallContext call(session, method->spec, ConvertArguments(method->spec, inputs));
    session.EnsureObject();
    MethodResult result = method->invoke(call);
    if (!MatchesReturnKind(result, method->spec.returns)) {
      return fail("Server method " + method->spec.name +
                  " returned a value of another kind than it declares");
    }
    const auto status =
        request.method() == http::verb::put ? http::status::created : http::status::ok;
    return JsonResponse(status, ResultArray(method->spec, call, result), version, keepAlive);
  } catch (const NestingTooDeep& e) {
    return ErrorResponse(http::status::bad_request, e.what(), version, keepAlive);
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("Server method " + method->spec.name + " failed with an unknown error");
  }
}

HttpResponse RestDispatcher::HandleAdmin(const HttpRequest& request,
                                         const RestTarget& target) const {
  const auto version = request.version();
  const bool keepAlive = request.keep_alive();
  if (!rtl::EqualsIgnoringAsciiCase(target.methodName, "CloseSession") &&
      !rtl::EqualsIgnoringAsciiCase(target.methodName, "ClearSession")) {
    return ErrorResponse(http::status::internal_server_error,
                         "Server method " + target.methodName + " not found in class DSAdmin",
                         version, keepAlive);
  }
  const auto id = RequestedSessionId(request, target);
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
