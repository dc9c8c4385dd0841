#pragma once

#include <atomic>
#include <string>

#include "console/OutsideServices.h"

namespace ovisto::console {

// The account of the No-IP dynamic-DNS service: the host name to point at this server, and
// the user and password that may update it.
struct NoIpAccount {
  std::string host;
  std::string user;
  std::string password;
};

// How an update went, judged from No-IP's answer ("nochg" is looked for before "good").
enum class NoIpOutcome {
  Unchanged,    // status 200, "nochg": the host already pointed at the address
  Changed,      // status 200, "good": the host now points at the address
  NotUpdated,   // status 200 with another answer (badauth, nohost, abuse...)
  OtherStatus,  // another status below 400
  Failed,       // no answer, or an error status (400 and above)
};

struct NoIpResult {
  NoIpOutcome outcome = NoIpOutcome::Failed;
  // Unchanged, Changed: the address No-IP reports (empty when its answer names none).
  std::string address;
  // NotUpdated, OtherStatus: No-IP's answer; Failed: what went wrong.
  std::string detail;
};

// "<noIpUrl>/nic/update?hostname=<host>&myip=<address>", each value percent-encoded; without
// "myip" when the address is not known (No-IP then takes the request's own address).
std::string NoIpUpdateUrl(const std::string& noIpUrl, const std::string& host,
                          const std::string& myIp);

// Sends one update over HTTPS, the credentials in the Authorization header (basic), and judges
// the answer. Never throws. Runs on the calling thread.
NoIpResult SendNoIpUpdate(const OutsideServices& services, const NoIpAccount& account,
                          const std::string& myIp, const std::string& userAgent,
                          const std::atomic<bool>* cancel = nullptr) noexcept;

// What the operator is told (and what the log records say) of a result; `currentAddress` is
// the public address known after the update.
std::string NoIpMessage(const NoIpResult& result, const std::string& currentAddress);

}  // namespace ovisto::console
