/*
 * Reverses the client's password scrambling. The configured tokens are turned back into Base64's
 * '+', '/' and '=', a strict decoder turns the text into bytes and throws DecryptError on
 * malformed input, and each byte is XORed with one byte of a running key. Only Decrypt is
 * exported; the helpers are local.
 */
#include "service/session/Decrypt.h"

#include <array>
#include <cstdint>

namespace ovisto {
namespace {

// Every `token` becomes the one character `replacement`.
void ReplaceAll(std::string& text, std::string_view token, char replacement) {
  // An empty token would be found at every position and the loop would never end, so nothing is
  // replaced.
  if (token.empty()) return;
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
    text.replace(at, token.size(), 1, replacement);
  }
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string DecodeBase64(std::string_view text) {
  if (text.empty()) throw DecryptError("Base64 vacío");
  if (text.size() % 4 != 0)
    throw DecryptError("Longitud de Base64 no válida: " + std::to_string(text.size()));
  std::string bytes;
  for (std::size_t group = 0; group < text.size(); group += 4) {
    const bool last = group + 4 == text.size();
    std::array<int, 4> values{};
    int padding = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text[group + i];
      // '=' counts as padding only in the third or fourth place of the last group: "AB=C" throws
      // at 'C', which follows padding, and "A=BC" throws because '=' in the second place is an
      // invalid character.
      if (c == '=' && last && i >= 2) {
        ++padding;
        values[i] = 0;
        continue;
      }
      if (padding > 0) throw DecryptError("Relleno de Base64 mal colocado");
      values[i] = Base64Value(c);
      if (values[i] < 0) throw DecryptError("Carácter no válido en Base64");
    }
    // Example: "QQ==" gives 16, 16, 0, 0, so triple is 0x410000 and, with two padding characters,
    // only the byte 0x41 is kept.
    const std::uint32_t triple = (static_cast<std::uint32_t>(values[0]) << 18) |
                                 (static_cast<std::uint32_t>(values[1]) << 12) |
                                 (static_cast<std::uint32_t>(values[2]) << 6) |
                                 static_cast<std::uint32_t>(values[3]);
    bytes.push_back(static_cast<char>((triple >> 16) & 0xFF));
    if (padding < 2) bytes.push_back(static_cast<char>((triple >> 8) & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<char>(triple & 0xFF));
  }
  return bytes;
}

}  // namespace

std::string Decrypt(std::string_view scrambled, const ScrambleSettings& settings) {
  std::string text(scrambled);
  ReplaceAll(text, settings.plusToken, '+');
  ReplaceAll(text, settings.slashToken, '/');
  ReplaceAll(text, settings.equalsToken, '=');
  const std::string bytes = DecodeBase64(text);
  // The key is a 32-bit integer that wraps; bits 8 to 15 read the same for either shift.
  auto key = static_cast<std::uint32_t>(settings.key);
  std::string password;
  password.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    password.push_back(static_cast<char>(b ^ ((key >> 8) & 0xFF)));
    // The key grows by the scrambled byte, not the result. Example: key 0x0100 XORs 0x41 with 0x01
    // to give 0x40, then becomes 0x0141, whose second byte is still 0x01.
    key += b;
  }
  return password;
}

}  // namespace ovisto
