#include "platform/dsrest/RestResponse.h"

#include "platform/dsrest/JsonWriter.h"

namespace ovisto::dsrest {

namespace http = boost::beast::http;

void addCorsHeaders(HttpResponse& response) {
    response.set(http::field::access_control_allow_origin, "*");
    response.set(http::field::access_control_expose_headers, "Pragma");
}

HttpResponse jsonResponse(http::status status, const nlohmann::ordered_json& body, unsigned httpVersion,
                          bool keepAlive) {
    HttpResponse response{status, httpVersion};
    addCorsHeaders(response);
    response.set(http::field::content_type, "application/json");
    response.set(http::field::cache_control, "no-cache");
    response.body() = writeJson(body);
    response.keep_alive(keepAlive);
    response.prepare_payload();
    return response;
}

HttpResponse errorResponse(http::status status, const std::string& message, unsigned httpVersion, bool keepAlive) {
    return jsonResponse(status, nlohmann::ordered_json{{"error", message}}, httpVersion, keepAlive);
}

HttpResponse sessionExpiredResponse(unsigned httpVersion, bool keepAlive) {
    return jsonResponse(http::status::forbidden, nlohmann::ordered_json{{"SessionExpired", kSessionExpiredMessage}},
                        httpVersion, keepAlive);
}

HttpResponse preflightResponse(unsigned httpVersion, bool keepAlive) {
    HttpResponse response{http::status::no_content, httpVersion};
    addCorsHeaders(response);
    response.set(http::field::access_control_allow_methods, "GET, POST, PUT, OPTIONS");
    response.set(http::field::access_control_allow_headers, "Accept, Content-Type, Pragma, Authorization, X-Requested-With");
    response.keep_alive(keepAlive);
    response.prepare_payload();
    return response;
}

}  // namespace ovisto::dsrest
