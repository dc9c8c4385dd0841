/*
 * Every answer with a body is built by JsonResponse, which adds the cross-origin headers, the JSON
 * content type and no-cache before writing the body. ErrorResponse and SessionExpiredResponse only
 * choose the status and a one-member object, and PreflightResponse builds the bodiless 204 by
 * itself.
 */
#include "platform/dsrest/RestResponse.h"

#include "platform/dsrest/JsonWriter.h"

namespace ovisto::dsrest {

namespace http = boost::beast::http;

void AddCorsHeaders(HttpResponse& response) {
  response.set(http::field::access_control_allow_origin, "*");
  response.set(http::field::access_control_expose_headers, "Pragma");
}

HttpResponse JsonResponse(http::status status, const nlohmann::ordered_json& body,
                          unsigned httpVersion, bool keepAlive) {
  HttpResponse response{status, httpVersion};
  AddCorsHeaders(response);
  response.set(http::field::content_type, "application/json");
  response.set(http::field::cache_control, "no-cache");
  response.body() = WriteJson(body);
  response.keep_alive(keepAlive);
  // prepare_payload sets the length from the written body, and keep_alive just before it sets the
  // Connection header to suit the request's HTTP version.
  response.prepare_payload();
  return response;
}

HttpResponse ErrorResponse(http::status status, const std::string& message, unsigned httpVersion,
                           bool keepAlive) {
  return JsonResponse(status, nlohmann::ordered_json{{"error", message}}, httpVersion, keepAlive);
}

HttpResponse SessionExpiredResponse(unsigned httpVersion, bool keepAlive) {
  return JsonResponse(http::status::forbidden,
                      nlohmann::ordered_json{{"SessionExpired", kSessionExpiredMessage}},
                      httpVersion, keepAlive);
}

HttpResponse PreflightResponse(unsigned httpVersion, bool keepAlive) {
  HttpResponse response{http::status::no_content, httpVersion};
  AddCorsHeaders(response);
  response.set(http::field::access_control_allow_methods, "GET, POST, PUT, OPTIONS");
  response.set(http::field::access_control_allow_headers,
               "Accept, Content-Type, Pragma, Authorization, X-Requested-With");
  response.keep_alive(keepAlive);
  // A 204 carries no body, yet prepare_payload still runs to settle the payload headers for it.
  response.prepare_payload();
  return response;
}

}  // namespace ovisto::dsrest
