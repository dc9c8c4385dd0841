/*
 * Converts between 32-bit integers and their decimal or hexadecimal text; TryStrToInt parses in
 * one pass, and StrToInt and StrToIntDef only choose between throwing and returning a fallback
 * when it fails.
 */
#include "platform/rtl/IntConvert.h"

#include "platform/rtl/ConvertError.h"

namespace ovisto::rtl {
namespace {

int DigitValue(char c, int base) {
  // 99 is above any base, so a character that is no digit, or a hexadecimal letter in base 10,
  // gives -1.
  int value = 99;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

// Length of the hexadecimal prefix at the start of `text`, 0 when there is none.
std::size_t HexPrefixLength(std::string_view text) {
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) return 1;
  if (text.starts_with("0x") || text.starts_with("0X")) return 2;
  return 0;
}

}  // namespace

bool TryStrToInt(std::string_view text, std::int32_t& result) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';

  const std::size_t prefix = HexPrefixLength(text.substr(pos));
  const int base = prefix > 0 ? 16 : 10;
  pos += prefix;
  // Decimal: up to 2^31 (for the negative limit); hexadecimal: any 32-bit pattern.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : 0x80000000ull;
  std::uint64_t magnitude = 0;
  const std::size_t firstDigit = pos;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(text[pos], base);
    if (digit < 0) return false;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Checking after every digit stops at the first overflow, so magnitude stays far below the
    // range of uint64 and cannot wrap.
    if (magnitude > limit) return false;
  }
  // No digits at all, as in "", "-" or "0x", is a failure.
  if (pos == firstDigit) return false;

  std::int64_t value = base == 16 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude))
                                  : static_cast<std::int64_t>(magnitude);
  if (negative) value = -value;
  // "2147483648" stays within the limit but exceeds INT32_MAX here, while "-2147483648" becomes
  // exactly INT32_MIN and passes.
  if (base == 10 && value > INT32_MAX) return false;
  result = static_cast<std::int32_t>(value);
  return true;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t result = 0;
  if (!TryStrToInt(text, result)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
  return result;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  std::int32_t result = 0;
  return TryStrToInt(text, result) ? result : fallback;
}

std::string IntToStr(std::int64_t value) {
  return std::to_string(value);
}

}  // namespace ovisto::rtl
