#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "service/session/LoginThrottle.h"

namespace ovisto {

// The password scrambling that the service shares with its clients: the client XORs every byte
// with the second-lowest byte of a running key (which then grows by the output byte), encodes
// the result in Base64 and replaces "+", "/" and "=" by three tokens of letters and digits so the
// text survives request cleaning. Settings: never log or show them.
struct ScrambleSettings {
  std::int32_t key = 0;
  std::string plusToken;    // stands for "+"
  std::string slashToken;   // stands for "/"
  std::string equalsToken;  // stands for "="
};

inline constexpr std::int32_t kDefaultScrambleKey = 719;                   // OVISTO_SCRAMBLE_KEY
inline constexpr std::string_view kDefaultScramblePlusToken = "Mq7Pz2";    // OVISTO_SCRAMBLE_PLUS
inline constexpr std::string_view kDefaultScrambleSlashToken = "Vd4Rk9x";  // OVISTO_SCRAMBLE_SLASH
inline constexpr std::string_view kDefaultScrambleEqualsToken = "Ew3J";    // OVISTO_SCRAMBLE_EQUALS

// Values GetUserSession stores in the session under "login" and "pass" (nothing reads them).
inline constexpr std::string_view kDefaultDiagnosticLogin = "XNFNSIAI";  // OVISTO_DIAG_LOGIN
inline constexpr std::string_view kDefaultDiagnosticPass = "TANGOS";     // OVISTO_DIAG_PASS

struct SessionMethodsSettings {
  ScrambleSettings scramble{kDefaultScrambleKey, std::string(kDefaultScramblePlusToken),
                            std::string(kDefaultScrambleSlashToken),
                            std::string(kDefaultScrambleEqualsToken)};
  std::string diagnosticLogin = std::string(kDefaultDiagnosticLogin);
  std::string diagnosticPass = std::string(kDefaultDiagnosticPass);
  LoginThrottleSettings loginThrottle;
};

// The defaults above, each replaced by its environment variable when that is set and not empty.
// Throws std::invalid_argument when OVISTO_SCRAMBLE_KEY is not an integer, a token is not
// made of letters and digits only or a limit of the login throttle is out of its range.
SessionMethodsSettings SessionMethodsSettingsFromEnvironment();

}  // namespace ovisto
