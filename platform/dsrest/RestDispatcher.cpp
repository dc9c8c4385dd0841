#include "platform/rtl/AsciiCase.h"
#include "platform/dsrest/RestDispatcher.h"

#include "platform/dsrest/JsonDepth.h"
#include "platform/dsrest/RequestText.h"

#include <boost/algorithm/string/trim.hpp>

#include <nlohmann/json.hpp>

namespace ovisto::dsrest {

namespace http = boost::beast::http;

namespace {

constexpr std::string_view kAdminClass = "DSAdmin";

std::string plural(std::size_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// A request whose JSON nests deeper than kMaxJsonDepth: answered 400 before anything
// parses it further or walks it recursively.
struct NestingTooDeep : std::runtime_error {
    NestingTooDeep()
        : std::runtime_error("The request nests JSON deeper than " + std::to_string(kMaxJsonDepth) + " levels") {}
};

void refuseDeepNesting(std::string_view text) {
    if (!jsonDepthWithin(text)) throw NestingTooDeep();
}

// Body parameters of POST and PUT: {"_parameters":[...]} gives its elements,
// any other JSON value is one parameter; a JSON string passes its text.
void appendBodyParams(const std::string& body, std::vector<std::string>& params) {
    if (boost::algorithm::trim_copy(body).empty()) return;
    refuseDeepNesting(body);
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

std::vector<CallContext::Argument> convertArguments(const MethodSpec& spec, const std::vector<std::string>& inputs) {
    const auto expected = spec.inputCount();
    if (inputs.size() != expected) {
        throw MethodError("Method " + spec.name + " expects " + plural(expected, "parameter") + " but the request holds " +
                          std::to_string(inputs.size()));
    }
    std::vector<CallContext::Argument> arguments;
    arguments.reserve(spec.params.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < spec.params.size(); ++i) {
        CallContext::Argument argument;
        argument.kind = spec.params[i];
        if (argument.kind != ParamKind::TextOut) argument.text = inputs[next++];
        if (argument.kind == ParamKind::Integer) {
            auto number = parseInt32(argument.text);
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

bool matchesReturnKind(const MethodResult& result, ReturnKind kind) {
    switch (kind) {
        case ReturnKind::None: return std::holds_alternative<std::monostate>(result);
        case ReturnKind::Json: return std::holds_alternative<nlohmann::ordered_json>(result);
        case ReturnKind::Boolean: return std::holds_alternative<bool>(result);
        case ReturnKind::Text: return std::holds_alternative<std::string>(result);
    }
    return false;
}

nlohmann::ordered_json resultArray(const MethodSpec& spec, CallContext& call, MethodResult& result) {
    auto values = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < spec.params.size(); ++i) {
        if (spec.params[i] == ParamKind::TextVar || spec.params[i] == ParamKind::TextOut) values.push_back(call.out(i));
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

std::string requestedSessionId(const HttpRequest& request, const RestTarget& target) {
    if (auto id = target.queryValue({"sid", "SESSIONID"})) return *id;
    auto [first, last] = request.equal_range(http::field::pragma);
    for (auto field = first; field != last; ++field) {
        std::string_view items(field->value().data(), field->value().size());
        while (!items.empty()) {
            const auto comma = items.find(',');
            auto item = boost::algorithm::trim_copy(std::string(items.substr(0, comma)));
            items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
            constexpr std::string_view key = "dssession=";
            if (item.size() > key.size() && rtl::EqualsIgnoringAsciiCase(std::string_view(item).substr(0, key.size()), key)) {
                return item.substr(key.size());
            }
        }
    }
    return {};
}

RestDispatcher::RestDispatcher(std::string className, const MethodRegistry& registry, SessionManager& sessions)
    : className_(std::move(className)), registry_(registry), sessions_(sessions) {}

HttpResponse RestDispatcher::handle(const HttpRequest& request, const std::string& peerAddress) const {
    const auto version = request.version();
    const bool keepAlive = request.keep_alive();
    if (request.method() == http::verb::options) return preflightResponse(version, keepAlive);

    const std::string_view requestTarget(request.target().data(), request.target().size());
    auto target = parseRestTarget(requestTarget);
    if (!target) {
        return errorResponse(http::status::not_found, "Not found: " + std::string(requestTarget), version, keepAlive);
    }
    const auto verb = request.method();
    if (verb != http::verb::get && verb != http::verb::post && verb != http::verb::put) {
        auto response = errorResponse(http::status::method_not_allowed,
                                      "Request method " + std::string(request.method_string()) + " is not supported",
                                      version, keepAlive);
        response.set(http::field::allow, "GET, POST, PUT, OPTIONS");
        return response;
    }
    if (rtl::EqualsIgnoringAsciiCase(target->className, kAdminClass)) return handleAdmin(request, *target);

    std::shared_ptr<Session> session;
    const auto id = requestedSessionId(request, *target);
    if (id.empty()) {
        session = sessions_.create();
    } else if (!(session = sessions_.acquire(id))) {
        return sessionExpiredResponse(version, keepAlive);
    }
    session->setClientAddress(peerAddress);

    auto response = handleCall(request, *target, *session);
    addSessionHeader(response, *session);
    return response;
}

HttpResponse RestDispatcher::handleCall(const HttpRequest& request, const RestTarget& target, Session& session) const {
    const auto version = request.version();
    const bool keepAlive = request.keep_alive();
    auto fail = [&](const std::string& message) {
        return errorResponse(http::status::internal_server_error, message, version, keepAlive);
    };

    if (!rtl::EqualsIgnoringAsciiCase(target.className, className_)) return fail("Server class " + target.className + " not found");
    const RegisteredMethod* method = registry_.find(target.methodName);
    if (!method) return fail("Server method " + target.methodName + " not found in class " + className_);

    try {
        auto inputs = target.params;
        for (const auto& param : inputs) refuseDeepNesting(param);
        if (request.method() != http::verb::get) appendBodyParams(request.body(), inputs);
        CallContext call(session, method->spec, convertArguments(method->spec, inputs));
        session.ensureObject();
        MethodResult result = method->invoke(call);
        if (!matchesReturnKind(result, method->spec.returns)) {
            return fail("Server method " + method->spec.name + " returned a value of another kind than it declares");
        }
        const auto status = request.method() == http::verb::put ? http::status::created : http::status::ok;
        return jsonResponse(status, resultArray(method->spec, call, result), version, keepAlive);
    } catch (const NestingTooDeep& e) {
        return errorResponse(http::status::bad_request, e.what(), version, keepAlive);
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("Server method " + method->spec.name + " failed with an unknown error");
    }
}

HttpResponse RestDispatcher::handleAdmin(const HttpRequest& request, const RestTarget& target) const {
    const auto version = request.version();
    const bool keepAlive = request.keep_alive();
    if (!rtl::EqualsIgnoringAsciiCase(target.methodName, "CloseSession") &&
        !rtl::EqualsIgnoringAsciiCase(target.methodName, "ClearSession")) {
        return errorResponse(http::status::internal_server_error,
                             "Server method " + target.methodName + " not found in class DSAdmin", version, keepAlive);
    }
    const auto id = requestedSessionId(request, target);
    if (!id.empty() && !sessions_.close(id)) {
        return sessionExpiredResponse(version, keepAlive);
    }
    return jsonResponse(http::status::ok, nlohmann::ordered_json{{"result", nlohmann::ordered_json::array()}}, version,
                        keepAlive);
}

void RestDispatcher::addSessionHeader(HttpResponse& response, const Session& session) const {
    response.set(http::field::pragma, "dssession=" + session.id() +
                                          ",dssessionexpires=" + std::to_string(sessions_.remaining(session).count()));
}

}  // namespace ovisto::dsrest
