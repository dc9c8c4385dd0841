#pragma once

// Picture helpers of the touch buttons and their users: a greyed copy of an image list for
// disabled controls, and three in-place operations on PNG pictures (bilinear resize,
// rotation by any angle, fade towards grey).
//
// Free functions without state; any thread for the PNG ones, the GUI thread for image lists
// (they paint with QPainter). Failures raise EPngError (or std::bad_alloc).

#include <QImage>
#include <cstdint>
#include <vector>

#include "components/PngImage.h"

namespace ovisto::components {

// A colour as 0x00BBGGRR.
using TColor = std::uint32_t;

// A list of equally sized images (icons of buttons and menus).
struct TImageList {
  int Width = 16;
  int Height = 16;
  int ColorDepth = 32;  // bits per pixel of the images
  std::vector<QImage> Images;
  int Count() const { return static_cast<int>(Images.size()); }
};

// Message of the resize and rotate functions for colour types other than 2 and 6.
inline constexpr const char* kOnlyRgbMessage =
    "Only COLOR_RGBALPHA and COLOR_RGB formats are supported";

// The grey, light form of a colour: R = G = B = 128 + ((R + G + B) div 3) div 2.
TColor DisabledColor(TColor color);

// Every pixel of the bitmap replaced by its DisabledColor (alpha kept).
void GreyPixels(QImage& bitmap);

// A list of the source's size and colour depth holding a disabled copy of each image, in
// order: drawn on medium grey (0xA4A0A0), greyed, and what was background (0xD0D0D0 after
// greying) made transparent.
TImageList DisabledImages(const TImageList& source);

// Scales the picture to newWidth x newHeight with bilinear sampling, in place. Colour types 2
// and 6 only; the result has 8 bits per sample. Pictures narrower or lower than 2 pixels and
// new sizes under 1 x 1 are refused; nothing changes on failure.
void SmoothResizePng(TPngImage& png, int newWidth, int newHeight);

// Turns the picture by `angle` degrees (positive: clockwise on screen) in a canvas enlarged
// to hold it (RotatedSize); uncovered pixels are black and, with alpha, transparent.
// Colour types 2 and 6 only; 8 bits per sample.
void SmoothRotate(TPngImage& png, long double angle);

// Blends every colour towards its grey value: 0 keeps the colours, 255 gives full grey.
// Types 2 and 6 change their pixels, type 3 its palette; grey pictures stay as they are.
void MakePngGrayscale(TPngImage& png, std::uint8_t amount);

struct TRotatedSize {
  int width = 0;
  int height = 0;
  bool operator==(const TRotatedSize&) const = default;
};
// Width and height of a W x H picture turned by `angle` degrees: ceil(W·c + H·s) by
// ceil(W·s + H·c) with c = |cos|, s = |sin|; a cosine or sine within 1e-12 of 0 or 1 counts
// as exactly that, so quarter turns give H x W.
TRotatedSize RotatedSize(int width, int height, long double angle);

// One pixel blended towards grey (see MakePngGrayscale).
void GrayBlend(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, std::uint8_t amount);

int ClampInt(int value, int low, int high);
std::uint8_t ClampByte(long long value);
double MinDouble(double a, double b);  // b when the two are unordered
double MaxDouble(double a, double b);
int CeilDouble(double value);

}  // namespace ovisto::components
