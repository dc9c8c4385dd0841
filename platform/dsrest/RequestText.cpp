/*
 * Decodes percent escapes in request text and parses 32-bit integers, reporting text that is not a
 * number as an empty optional.
 */
#include "platform/dsrest/RequestText.h"

#include <charconv>

namespace ovisto::dsrest {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Two characters must follow the '%', so "%4" at the end, or "%zz", is copied as written.
    if (c == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    decoded += (plusIsSpace && c == '+') ? ' ' : c;
  }
  return decoded;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  // std::from_chars takes a leading '-' but not '+', so a '+' is dropped here and "+-5" is
  // refused; "+42" gives 42.
  const bool plusSign = !text.empty() && text.front() == '+';
  if (plusSign) text.remove_prefix(1);
  if (text.empty() || (plusSign && text.front() == '-')) return std::nullopt;
  std::int32_t value = 0;
  const auto* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // Out-of-range text such as "2147483648" sets an error, and trailing text such as "12a" leaves
  // stop short of end.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace ovisto::dsrest
