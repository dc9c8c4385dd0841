#pragma once

// The application's accent colour (title panels of the updater's dialogs).

#include <cstdint>

namespace ovisto {

// A colour as a 32-bit value: red in the lowest byte, then green, then blue; top byte 0.
struct TColor {
  std::uint32_t value = 0;

  constexpr std::uint8_t Red() const { return static_cast<std::uint8_t>(value & 0xFF); }
  constexpr std::uint8_t Green() const { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }
  constexpr std::uint8_t Blue() const { return static_cast<std::uint8_t>((value >> 16) & 0xFF); }

  friend constexpr bool operator==(TColor, TColor) = default;
};

// Always the same green: red 8, green 158, blue 95 (0x5F9E08).
constexpr TColor GetAppColor() {
  return TColor{0x5F9E08};
}

}  // namespace ovisto
