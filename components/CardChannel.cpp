/*
 * Converts between byte vectors and the hexadecimal text that TCardChannel uses, one function each
 * way.
 */
#include "components/CardChannel.h"

namespace ovisto::components {

// Each byte becomes two upper-case digits, high nibble first, then a blank, so {0x3B, 0x7F} gives
// "3B 7F " with a trailing blank and an empty vector gives "".
std::string BytesToHex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
    text += ' ';
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> HexToBytes(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  // Holds the high digit of the byte being read, or -1 between bytes.
  int pending = -1;
  for (const char ch : hex) {
    int digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else if (ch == ' ') {
      // Blanks are skipped anywhere, even between the two digits of one byte, so "3 B" reads as
      // 0x3B.
      continue;
    } else {
      return std::nullopt;
    }
    if (pending < 0) {
      pending = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(pending << 4 | digit));
      pending = -1;
    }
  }
  // A digit left waiting means an odd count of digits. Text with no digits at all gives an empty
  // vector, not nothing.
  if (pending >= 0) return std::nullopt;
  return bytes;
}

}  // namespace ovisto::components
