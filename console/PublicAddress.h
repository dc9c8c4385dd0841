#pragma once

#include <atomic>
#include <string>

#include "console/OutsideServices.h"

namespace ovisto::console {

// Asks the what-is-my-IP service of `services` for this server's public address: an HTTPS GET
// of its address with the query "format=json". Status 200: the text under "ip" of the answer
// object. Any other status: the empty text. Throws std::runtime_error when no answer arrives or
// a 200 answer is no JSON object with a text "ip". Runs on the calling thread.
std::string LookUpPublicAddress(const OutsideServices& services, const std::string& userAgent,
                                const std::atomic<bool>* cancel = nullptr);

}  // namespace ovisto::console
