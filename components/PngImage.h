#pragma once

// A PNG picture held in memory the way its file stores it: colour type, bit depth, palette
// and transparency chunk are kept, and each row is one unfiltered scan line (samples of 16
// bits big-endian, samples under 8 bits packed). Other chunks are not kept.
//
// A plain value: copyable, no shared state, any thread. Failures raise EPngError.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovisto::components {

class EPngError : public std::runtime_error {
 public:
  explicit EPngError(const std::string& message) : std::runtime_error(message) {}
};

// Colour types as the PNG standard numbers them.
inline constexpr int COLOR_GRAYSCALE = 0;
inline constexpr int COLOR_RGB = 2;
inline constexpr int COLOR_PALETTE = 3;
inline constexpr int COLOR_GRAYSCALEALPHA = 4;
inline constexpr int COLOR_RGBALPHA = 6;

struct TPngPaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const TPngPaletteEntry&) const = default;
};

// The tRNS chunk: alpha per palette entry (palette images) or one transparent colour.
struct TPngTransparency {
  std::vector<std::uint8_t> paletteAlpha;
  bool hasColor = false;
  std::uint16_t gray = 0;
  std::array<std::uint16_t, 3> rgb = {};
};

class TPngImage {
 public:
  // Channels of RGB pictures (types 2 and 6) for Sample and SetSample.
  enum Channel { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };

  TPngImage() = default;  // 0 x 0, colour type RGB, 8 bits; nothing to save

  // A picture with every sample zero (black, and fully transparent when it has alpha).
  // Refuses a size under 1 x 1 and a bit depth the colour type does not allow.
  static TPngImage CreateBlank(int colorType, int bitDepth, int width, int height);
  static TPngImage LoadFromFile(const std::filesystem::path& file);
  void SaveToFile(const std::filesystem::path& file) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int ColorType() const { return colorType_; }
  int BitDepth() const { return bitDepth_; }
  bool HasAlphaChannel() const {
    return colorType_ == COLOR_RGBALPHA || colorType_ == COLOR_GRAYSCALEALPHA;
  }
  int Channels() const;
  std::size_t RowBytes() const { return rowBytes_; }

  std::uint8_t* ScanLine(int y) { return pixels_.data() + static_cast<std::size_t>(y) * rowBytes_; }
  const std::uint8_t* ScanLine(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * rowBytes_;
  }

  // One sample of an RGB picture (types 2 and 6; kAlpha only for type 6). A 16-bit sample
  // reads as its high byte and is written as value x 257. No range check: callers loop
  // inside Width() x Height().
  std::uint8_t Sample(int x, int y, Channel channel) const {
    const std::size_t at = (static_cast<std::size_t>(x) * Channels() + channel) * (bitDepth_ / 8);
    return ScanLine(y)[at];
  }
  void SetSample(int x, int y, Channel channel, std::uint8_t value) {
    const std::size_t at = (static_cast<std::size_t>(x) * Channels() + channel) * (bitDepth_ / 8);
    ScanLine(y)[at] = value;
    if (bitDepth_ == 16) ScanLine(y)[at + 1] = value;
  }

  const std::vector<TPngPaletteEntry>& Palette() const { return palette_; }
  // At most 256 entries.
  void SetPalette(std::vector<TPngPaletteEntry> palette);
  const TPngTransparency& Transparency() const { return transparency_; }

 private:
  friend struct PngFileAccess;
  void Allocate();

  int width_ = 0;
  int height_ = 0;
  int colorType_ = COLOR_RGB;
  int bitDepth_ = 8;
  std::size_t rowBytes_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::vector<TPngPaletteEntry> palette_;
  TPngTransparency transparency_;
};

}  // namespace ovisto::components
