/*
 * Turns one uuencoded line into its bytes. The length character gives the byte count. Each group
 * of four six-bit characters adds three bytes, and the result is cut to that count.
 */
#include "console/UuDecode.h"

namespace ovisto::console {

namespace {

constexpr unsigned char kFirst = 32;  // the blank
constexpr unsigned char kLast = 96;   // the backquote

std::optional<unsigned> SixBits(char character) {
  const auto code = static_cast<unsigned char>(character);
  if (code < kFirst || code > kLast) return std::nullopt;
  return (code - kFirst) & 0x3Fu;
}

}  // namespace

std::optional<std::string> UuDecode(std::string_view line) {
  if (line.empty()) return std::nullopt;
  const auto length = SixBits(line.front());
  if (!length) return std::nullopt;
  // For example, 'M' (code 77) gives 45 bytes, so 15 groups, and the line needs at least 61
  // characters.
  const std::size_t groups = (*length + 2) / 3;
  if (line.size() < 1 + groups * 4) return std::nullopt;
  std::string bytes;
  bytes.reserve(groups * 3);
  for (std::size_t group = 0; group < groups; ++group) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto bits = SixBits(line[1 + group * 4 + i]);
      if (!bits) return std::nullopt;
      value = (value << 6) | *bits;
    }
    bytes.push_back(static_cast<char>((value >> 16) & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(value & 0xFF));
  }
  // Drops the fill of the last group: a length of 4 decodes 2 groups, or 6 bytes, kept as 4.
  bytes.resize(*length);
  return bytes;
}

}  // namespace ovisto::console
