/*
 * Fetches this server's public address over HTTPS and returns the "ip" text from the service's
 * JSON answer.
 */
#include "console/PublicAddress.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "console/HttpsRequest.h"

namespace ovisto::console {

std::string LookUpPublicAddress(const OutsideServices& services, const std::string& userAgent,
                                const std::atomic<bool>* cancel) {
  HttpsRequest request;
  const std::string& base = services.publicAddressUrl;
  // A base that already carries a query, such as one ending in "?a=1", gets "&format=json"
  // appended; any other base gets "?format=json".
  request.url = base + (base.find('?') == std::string::npos ? "?" : "&") + "format=json";
  request.userAgent = userAgent;
  request.caFile = services.caFile;
  request.cancel = cancel;
  const HttpsResponse response = HttpsGet(request);
  if (response.status != 200) return {};
  // Parsing without exceptions yields a discarded value for invalid JSON, which the object check
  // below rejects with the runtime error.
  const auto answer = nlohmann::json::parse(response.body, nullptr, false);
  if (!answer.is_object() || !answer.contains("ip") || !answer["ip"].is_string())
    throw std::runtime_error("the public-address answer holds no address");
  return answer["ip"].get<std::string>();
}

}  // namespace ovisto::console
