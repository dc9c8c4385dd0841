#pragma once

#include <string>
#include <string_view>

#include "service/session/SessionSettings.h"

namespace ovisto::testing {

// The client's side of the password scrambling.
std::string Scramble(std::string_view password, const ScrambleSettings& settings);

}  // namespace ovisto::testing
