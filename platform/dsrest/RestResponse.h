#pragma once
// Building the HTTP answers of the REST layer: JSON bodies written by WriteJson
// (ASCII only, numbers as the run-time library prints them) and the cross-origin
// headers that every answer carries.

#include <string>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <nlohmann/json.hpp>

namespace ovisto::dsrest {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

inline constexpr const char* kSessionExpiredMessage =
    "The specified session has expired due to inactivity or was an invalid Session ID";

void AddCorsHeaders(HttpResponse& response);

// A response with the CORS headers, JSON content type and `body` written by WriteJson.
HttpResponse JsonResponse(boost::beast::http::status status, const nlohmann::ordered_json& body,
                          unsigned httpVersion, bool keepAlive);

// {"error":"<message>"}
HttpResponse ErrorResponse(boost::beast::http::status status, const std::string& message,
                           unsigned httpVersion, bool keepAlive);

// 403 {"SessionExpired":"<kSessionExpiredMessage>"}
HttpResponse SessionExpiredResponse(unsigned httpVersion, bool keepAlive);

// 204 with the allowed methods and headers.
HttpResponse PreflightResponse(unsigned httpVersion, bool keepAlive);

}  // namespace ovisto::dsrest
