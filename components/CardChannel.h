#pragma once

// What a card reader needs of a smart-card connection: the card's answer-to-reset and the
// exchange of command APDUs, both as upper-case hexadecimal text with one blank after every
// byte ("3B 7F 96 "). TPcscCardChannel is the PC/SC one; tests script their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovisto::components {

class TCardChannel {
 public:
  virtual ~TCardChannel() = default;

  // The connected card's ATR; empty without a card.
  virtual std::string AttrCardATRHex() const = 0;
  // Sends the APDU given as hexadecimal text (blanks allowed) and returns the card's answer,
  // data and status word; empty when the transmission fails.
  virtual std::string GetResponseFromCardHex(std::string_view apduHex) = 0;
};

// Bytes as upper-case hexadecimal with one blank after every byte.
std::string BytesToHex(const std::vector<std::uint8_t>& bytes);
// Hexadecimal text (blanks ignored) as bytes; nothing for an odd count of digits or another
// character.
std::optional<std::vector<std::uint8_t>> HexToBytes(std::string_view hex);

}  // namespace ovisto::components
