/*
 * Builds the session-method settings from the header defaults, letting the environment replace
 * each one: the integer scramble key, three replacement tokens, the diagnostic login and password,
 * and two bounded login-throttle limits. Any malformed value throws std::invalid_argument at once,
 * so a bad setting stops start-up instead of falling back to a default.
 */
#include "service/session/SessionSettings.h"

#include <algorithm>
#include <stdexcept>

#include "platform/rtl/IntConvert.h"
#include "service/systemdb/Secrets.h"

namespace ovisto {
namespace {

// Checks the value byte by byte against the ASCII ranges A-Z, a-z and 0-9, so spaces, punctuation
// and non-ASCII bytes all throw. An empty environment value never reaches this check, because the
// fallback is used instead.
std::string Token(const char* variable, std::string_view fallback) {
  std::string token = SettingFromEnvironment(variable, fallback);
  for (const char c : token) {
    const bool alphanumeric =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alphanumeric) {
      throw std::invalid_argument(std::string(variable) + " must hold letters and digits only");
    }
  }
  return token;
}

}  // namespace

SessionMethodsSettings SessionMethodsSettingsFromEnvironment() {
  SessionMethodsSettings settings;
  const std::string key =
      SettingFromEnvironment("OVISTO_SCRAMBLE_KEY", std::to_string(kDefaultScrambleKey));
  try {
    settings.scramble.key = rtl::StrToInt(key);
  } catch (const std::exception&) {
    throw std::invalid_argument("OVISTO_SCRAMBLE_KEY is not an integer");
  }
  settings.scramble.plusToken = Token("OVISTO_SCRAMBLE_PLUS", kDefaultScramblePlusToken);
  settings.scramble.slashToken = Token("OVISTO_SCRAMBLE_SLASH", kDefaultScrambleSlashToken);
  settings.scramble.equalsToken = Token("OVISTO_SCRAMBLE_EQUALS", kDefaultScrambleEqualsToken);
  settings.diagnosticLogin = SettingFromEnvironment("OVISTO_DIAG_LOGIN", settings.diagnosticLogin);
  settings.diagnosticPass = SettingFromEnvironment("OVISTO_DIAG_PASS", settings.diagnosticPass);
  LoginThrottleSettings& throttle = settings.loginThrottle;
  throttle.freeFailures = static_cast<int>(
      IntegerSettingFromEnvironment("OVISTO_LOGIN_FREE_FAILURES", throttle.freeFailures, 1, 1000));
  throttle.maxDelay = std::chrono::milliseconds(IntegerSettingFromEnvironment(
      "OVISTO_LOGIN_MAX_DELAY_MS", throttle.maxDelay.count(), 0, 60000));
  // firstDelay is not read from the environment. Clamping keeps it no larger than a lowered
  // maxDelay: OVISTO_LOGIN_MAX_DELAY_MS=0 makes both delays zero.
  throttle.firstDelay = std::min(throttle.firstDelay, throttle.maxDelay);
  return settings;
}

}  // namespace ovisto
