#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "service/session/SessionSettings.h"

namespace ovisto {

class DecryptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Undoes the client's password scrambling: the tokens back to "+", "/" and "=", strict Base64,
// then the running-key XOR. Returns the password's bytes (8-bit text). Throws DecryptError when
// the text is empty or not valid Base64 after the substitution.
std::string Decrypt(std::string_view scrambled, const ScrambleSettings& settings);

}  // namespace ovisto
