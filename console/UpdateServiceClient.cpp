/*
 * Speaks to the update service with HTTPS GET requests. ReadEndpoint reads and checks the host,
 * port, time-outs and probe address, from "tolu.ini" or from defaults. Conectar copies those
 * values into the object. Call builds the REST address from them, sends the request and returns
 * the last element of the JSON "result" array. TextResult and the four remote methods are built on
 * Call. CheckIsAlive reads the endpoint by itself and keeps its answer for a time measured by the
 * settings' clock.
 */
#include "console/UpdateServiceClient.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "console/HttpsRequest.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/IntConvert.h"

namespace ovisto::console {
namespace {

constexpr const char* kIniName = "tolu.ini";
constexpr const char* kSection = "Server";
constexpr const char* kOpenFailure = "Error abriendo conexión remota:\r\n";
constexpr const char* kRestPath = "/datasnap/rest/TTOLU/";
constexpr int kProbeAttempts = 2;
constexpr std::chrono::minutes kProbeCache{15};

// Letters, digits, '.' and '-': a host name or an IPv4 address, nothing that could carry a
// path, credentials or another port into the address.
bool IsPlainHost(const std::string& host) {
  // An empty host is refused; otherwise each character must be an ASCII letter, digit, '.' or '-',
  // so "h:9" or "u@h" fail.
  if (host.empty()) return false;
  for (const char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

std::chrono::milliseconds Milliseconds(const std::string& key, const std::string& text) {
  std::int32_t value = 0;
  // Only a positive int32 passes: "2000" gives 2000 ms, while "0" or "-5" raise TDBXError naming
  // the key and the text.
  if (!rtl::TryStrToInt(text, value) || value <= 0) {
    throw TDBXError(0, kOpenFailure + key + " '" + text + "' is not a number of milliseconds");
  }
  return std::chrono::milliseconds(value);
}

}  // namespace

TdmTOLUClient::TdmTOLUClient(UpdateServiceSettings settings) : settings_(std::move(settings)) {}

TdmTOLUClient::Endpoint TdmTOLUClient::ReadEndpoint() const {
  // These are the defaults when the file or a key is missing; the time-outs stay as text until
  // later so that file values and defaults go through the same check.
  Endpoint endpoint{kUpdateServiceHost, "8081", std::chrono::milliseconds(2000),
                    std::chrono::milliseconds(3000), ""};
  std::string connectTimeout = "2000";
  std::string communicationTimeout = "3000";
  std::string probeUrl;
  const std::filesystem::path iniPath = settings_.iniFolder / kIniName;
  // A missing file is not an error: every default then applies.
  if (std::filesystem::exists(iniPath)) {
    const rtl::IniFile ini(iniPath);
    endpoint.host = ini.ReadString(kSection, "HostName", endpoint.host);
    endpoint.port = ini.ReadString(kSection, "RestPort", endpoint.port);
    connectTimeout = ini.ReadString(kSection, "ConnectTimeout", connectTimeout);
    communicationTimeout = ini.ReadString(kSection, "CommunicationTimeout", communicationTimeout);
    // An empty or missing URL leaves probeUrl empty, and the default probe address is then built
    // below.
    probeUrl = ini.ReadString(kSection, "URL", "");
  }
  if (!IsPlainHost(endpoint.host)) {
    throw TDBXError(0, kOpenFailure + std::string("'") + endpoint.host + "' is not a host name");
  }
  std::int32_t port = 0;
  // The port must be 1 to 65535, so "0" or "70000" raise; it is kept as text because it is pasted
  // into addresses.
  if (!rtl::TryStrToInt(endpoint.port, port) || port < 1 || port > 65535) {
    throw TDBXError(0, kOpenFailure + std::string("'") + endpoint.port + "' is not a port");
  }
  endpoint.connectTimeout = Milliseconds("ConnectTimeout", connectTimeout);
  endpoint.communicationTimeout = Milliseconds("CommunicationTimeout", communicationTimeout);
  endpoint.probeUrl = probeUrl.empty()
                          ? "https://" + endpoint.host + ":" + endpoint.port + kRestPath + "IsAlive"
                          : probeUrl;
  return endpoint;
}

bool TdmTOLUClient::Conectar() {
  // ReadEndpoint throws before any member is assigned, so a bad file leaves the previous host,
  // port and time-outs in place.
  const Endpoint endpoint = ReadEndpoint();
  host_ = endpoint.host;
  port_ = endpoint.port;
  connectTimeout_ = endpoint.connectTimeout;
  communicationTimeout_ = endpoint.communicationTimeout;
  connected_ = true;
  return true;
}

void TdmTOLUClient::Desconectar() {
  connected_ = false;
}

bool TdmTOLUClient::CheckIsAlive() {
  const auto now = settings_.now();
  if (lastProbe_) {
    // The difference is taken in both directions, so a clock set back still counts as elapsed time
    // and never gives a negative span.
    const auto elapsed = now > *lastProbe_ ? now - *lastProbe_ : *lastProbe_ - now;
    // Any result under 15 minutes old is answered again, failures included, so an unreachable
    // service is not probed at every check.
    if (elapsed < kProbeCache) return lastProbeResult_;
  }
  try {
    const Endpoint endpoint = ReadEndpoint();
    HttpsRequest request;
    request.url = endpoint.probeUrl;
    request.caFile = settings_.caFile;
    // The probe always allows 2000 ms to connect; only the time for an answer comes from the file.
    request.connectTimeout = std::chrono::milliseconds(2000);
    request.timeout = request.connectTimeout + endpoint.communicationTimeout;
    lastProbeResult_ = false;
    // The loop stops at the first 2xx; an exception or a non-2xx status uses up one of the two
    // attempts.
    for (int attempt = 0; attempt < kProbeAttempts && !lastProbeResult_; ++attempt) {
      try {
        const HttpsResponse response = HttpsGet(request);
        lastProbeResult_ = response.status >= 200 && response.status <= 299;
      } catch (const std::exception&) {
        lastProbeResult_ = false;
      }
    }
  } catch (const std::exception&) {
    // Errors from ReadEndpoint, such as a bad host in the file, also count as not alive, so
    // nothing escapes CheckIsAlive.
    lastProbeResult_ = false;
  }
  // The time is taken after the attempts, so the cache period starts when the probe ended.
  lastProbe_ = settings_.now();
  return lastProbeResult_;
}

std::string TdmTOLUClient::Call(const std::string& method,
                                const std::vector<std::string>& parameters) {
  if (!connected_) throw TDBXError(0, "No hay conexión con el servicio de actualizaciones");
  HttpsRequest request;
  request.url = "https://" + host_ + ":" + port_ + kRestPath + method + "/";
  for (const std::string& parameter : parameters) request.url += QueryValue(parameter) + "/";
  request.caFile = settings_.caFile;
  request.connectTimeout = connectTimeout_;
  request.timeout = connectTimeout_ + communicationTimeout_;
  HttpsResponse response;
  try {
    response = HttpsGet(request);
  } catch (const HttpsError& failure) {
    // A request that never connected gets the same open-failure prefix as a bad file; other HTTPS
    // failures keep their own message; both carry code 0.
    throw TDBXError(0, failure.NotConnected() ? kOpenFailure + std::string(failure.what())
                                              : std::string(failure.what()));
  }
  nlohmann::json answer;
  try {
    answer = nlohmann::json::parse(response.body);
  } catch (const nlohmann::json::exception&) {
    // A body that is not JSON raises TDBXError carrying the HTTP status.
    throw TDBXError(static_cast<int>(response.status),
                    "The update service answered " + method + " with HTTP " +
                        std::to_string(response.status) + " and no DataSnap result");
  }
  // A string "error" from the service is checked before the status, so the service's own message
  // reaches the caller whatever the status code.
  if (answer.is_object() && answer.contains("error") && answer["error"].is_string()) {
    throw TDBXError(static_cast<int>(response.status), answer["error"].get<std::string>());
  }
  // Success needs a 2xx status and a JSON object whose "result" is a non-empty array.
  if (response.status < 200 || response.status > 299 || !answer.is_object() ||
      !answer.contains("result") || !answer["result"].is_array() || answer["result"].empty()) {
    throw TDBXError(static_cast<int>(response.status),
                    "The update service answered " + method + " with HTTP " +
                        std::to_string(response.status) + " and no DataSnap result");
  }
  // The last element is returned as JSON text: {"result":["abc"]} gives "\"abc\"", which
  // TextResult parses back to abc.
  return answer["result"].back().dump();
}

std::string TdmTOLUClient::TextResult(const std::string& method,
                                      const std::vector<std::string>& parameters) {
  const nlohmann::json result = nlohmann::json::parse(Call(method, parameters));
  // A result that is not a JSON string, such as a number, raises.
  if (!result.is_string()) {
    throw TDBXError(0, "The update service answered " + method + " with no text");
  }
  return result.get<std::string>();
}

std::string TdmTOLUClient::GetDatosAPP(const std::string& programCode) {
  return TextResult("GetDatosAPP", {programCode});
}

std::string TdmTOLUClient::GetActualizaciones(const std::string& programCode) {
  return TextResult("GetActualizaciones", {programCode});
}

std::string TdmTOLUClient::GetActualizaciones2(const std::string& programCode,
                                               std::int32_t customerNumber) {
  return TextResult("GetActualizaciones2", {programCode, std::to_string(customerNumber)});
}

std::int32_t TdmTOLUClient::InsertLOG(const std::string& hostName, const std::string& system,
                                      const std::string& text, std::int32_t number) {
  const nlohmann::json result =
      nlohmann::json::parse(Call("InsertLOG", {hostName, system, text, std::to_string(number)}));
  // A result that is not an integer gives 0 instead of an error.
  return result.is_number_integer() ? result.get<std::int32_t>() : 0;
}

}  // namespace ovisto::console
