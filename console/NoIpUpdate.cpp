/*
 * Sends a dynamic DNS update to No-ip over HTTPS and turns the reply into a result and a Spanish
 * message for the operator. NoIpUpdateUrl builds the update address, SendNoIpUpdate runs the GET
 * with the account's credentials and sorts the reply by its status and word, and NoIpMessage words
 * that result. SendNoIpUpdate is noexcept: any exception becomes a Failed result.
 */
#include "console/NoIpUpdate.h"

#include <exception>

#include "console/BlankTrim.h"
#include "console/HttpsRequest.h"

namespace ovisto::console {

namespace {

constexpr std::string_view kUnchanged = "nochg";
constexpr std::string_view kChanged = "good";
// Upper bound on the characters kept from a reply as detail.
constexpr std::size_t kMaxDetail = 200;

// The answer without every "<word> ", trimmed; empty when nothing but the word is left.
std::string AddressAfter(std::string answer, std::string_view word) {
  const std::string marker = std::string(word) + " ";
  for (auto at = answer.find(marker); at != std::string::npos; at = answer.find(marker, at))
    answer.erase(at, marker.size());
  std::string address(TrimBlanks(answer));
  return address == word ? std::string() : address;
}

// An error answer as the operator reads it: its status, then its first line, cut short.
std::string StatusText(long status, const std::string& body) {
  // Only the text before the first CR or LF is kept: status 401 with body "badauth\r\n" gives
  // "HTTP 401: badauth".
  std::string line(TrimBlanks(std::string_view(body).substr(0, body.find_first_of("\r\n"))));
  if (line.size() > kMaxDetail) line = line.substr(0, kMaxDetail) + "...";
  return "HTTP " + std::to_string(status) + (line.empty() ? "" : ": " + line);
}

}  // namespace

std::string NoIpUpdateUrl(const std::string& noIpUrl, const std::string& host,
                          const std::string& myIp) {
  std::string url = noIpUrl + "/nic/update?hostname=" + QueryValue(host);
  // Without an address the myip parameter is left out.
  if (!myIp.empty()) url += "&myip=" + QueryValue(myIp);
  return url;
}

NoIpResult SendNoIpUpdate(const OutsideServices& services, const NoIpAccount& account,
                          const std::string& myIp, const std::string& userAgent,
                          const std::atomic<bool>* cancel) noexcept {
  NoIpResult result;
  try {
    HttpsRequest request;
    request.url = NoIpUpdateUrl(services.noIpUrl, account.host, myIp);
    request.user = account.user;
    request.password = account.password;
    request.userAgent = userAgent;
    request.caFile = services.caFile;
    request.cancel = cancel;
    const HttpsResponse response = HttpsGet(request);
    const std::string answer(TrimBlanks(response.body));
    // "nochg" is tested before "good", on 200 replies only; a 200 reply with neither word is
    // NotUpdated.
    if (response.status == 200 && answer.find(kUnchanged) != std::string::npos) {
      result.outcome = NoIpOutcome::Unchanged;
      result.address = AddressAfter(answer, kUnchanged);
    } else if (response.status == 200 && answer.find(kChanged) != std::string::npos) {
      result.outcome = NoIpOutcome::Changed;
      result.address = AddressAfter(answer, kChanged);
    } else if (response.status == 200) {
      result.outcome = NoIpOutcome::NotUpdated;
      result.detail = answer.substr(0, kMaxDetail);
    } else if (response.status < 400) {
      result.outcome = NoIpOutcome::OtherStatus;
      result.detail = answer.substr(0, kMaxDetail);
    } else {
      // From 400 up the detail is built from the raw body, with its status in front.
      result.detail = StatusText(response.status, response.body);
    }
  } catch (const std::exception& error) {
    result.outcome = NoIpOutcome::Failed;
    result.detail = error.what();
  } catch (...) {
    result.outcome = NoIpOutcome::Failed;
  }
  return result;
}

std::string NoIpMessage(const NoIpResult& result, const std::string& currentAddress) {
  switch (result.outcome) {
    case NoIpOutcome::Unchanged: return "Servidor No-ip actualizado: La IP no ha cambiado.";
    case NoIpOutcome::Changed:
      return "Servidor No-ip actualizado: La IP ha cambiado a " + currentAddress;
    case NoIpOutcome::NotUpdated: return "Servidor No-ip no actualizado.  Error " + result.detail;
    case NoIpOutcome::OtherStatus:
      return "No se ha podido actualizar la IP. Error: " + result.detail;
    case NoIpOutcome::Failed: break;
  }
  // Failed, and any other outcome value, ends here.
  return "Error actualizando ip: " + result.detail;
}

}  // namespace ovisto::console
