/*
 * Scrambles a password in three passes: it XORs each byte with a rolling key, base64-encodes the
 * result with the standard alphabet, then swaps '+', '/' and '=' for the tokens in `settings`.
 */
#include "tests/support/PasswordScramble.h"

#include <cstdint>

namespace ovisto::testing {

std::string Scramble(std::string_view password, const ScrambleSettings& settings) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  auto key = static_cast<std::uint32_t>(settings.key);
  for (const char c : password) {
    // The mask is bits 8 to 15 of the running key. For example, key 0x1234 gives mask 0x12, so 'A'
    // (0x41) becomes 0x53.
    const auto out = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ ((key >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(out));
    // The key grows by each output byte, so 0x1234 becomes 0x1287. Changing one character
    // therefore changes every byte after it.
    key += out;
  }
  std::string base64;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t triple = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) triple |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) triple |= static_cast<std::uint8_t>(bytes[i + 2]);
    base64 += kAlphabet[(triple >> 18) & 63];
    base64 += kAlphabet[(triple >> 12) & 63];
    // A last group of one byte ends in "==" and a group of two bytes ends in "=". An empty
    // password yields an empty string.
    base64 += i + 1 < bytes.size() ? kAlphabet[(triple >> 6) & 63] : '=';
    base64 += i + 2 < bytes.size() ? kAlphabet[triple & 63] : '=';
  }
  std::string scrambled;
  for (const char c : base64) {
    scrambled += c == '+'   ? settings.plusToken
                 : c == '/' ? settings.slashToken
                 : c == '=' ? settings.equalsToken
                            : std::string(1, c);
  }
  return scrambled;
}

}  // namespace ovisto::testing
