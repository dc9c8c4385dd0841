/*
 * Reads settings from the environment: whole numbers are parsed strictly and checked against a
 * range, and the seed password falls back to its default when unset.
 */
#include "service/systemdb/Secrets.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace ovisto {

std::int64_t IntegerSettingFromEnvironment(const char* variable, std::int64_t fallback,
                                           std::int64_t minimum, std::int64_t maximum) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return fallback;
  const std::string_view text(value);
  std::int64_t number = 0;
  // from_chars accepts no leading space or plus sign, and the end check rejects trailing text, so
  // "12ms" or " 12" throw. A value too large for int64 reports an error and throws as well.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < minimum ||
      number > maximum) {
    throw std::invalid_argument(std::string(variable) + " must be a whole number from " +
                                std::to_string(minimum) + " to " + std::to_string(maximum));
  }
  return number;
}

std::string SeedPassword() {
  return SettingFromEnvironment(kSeedPasswordVariable, kDefaultSeedPassword);
}

}  // namespace ovisto
