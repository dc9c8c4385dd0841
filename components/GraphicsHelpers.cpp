/*
 * Image helpers for disabled and transformed pictures. Colours are TColor values laid out as
 * 0x00BBGGRR and converted to and from Qt's QRgb by ToColor and ToRgb. DisabledColor maps a colour
 * to a light grey; GreyPixels applies it to each pixel, and DisabledImages to every image of a
 * list. SmoothResizePng and SmoothRotate resample an RGB or RGBA PNG bilinearly into a new blank
 * image, then replace the caller's image with it. RotatedSize gives the rotated bounding box, and
 * the small clamp, min, max and ceiling helpers keep computed samples and sizes in range.
 */
#include "components/GraphicsHelpers.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace ovisto::components {

namespace {

constexpr TColor kMediumGrey = 0xA4A0A0;

// Packs Qt's red, green and blue into 0x00BBGGRR, dropping alpha.
TColor ToColor(QRgb rgb) {
  return static_cast<TColor>(qRed(rgb)) | static_cast<TColor>(qGreen(rgb)) << 8 |
         static_cast<TColor>(qBlue(rgb)) << 16;
}

// Does the reverse of ToColor, with the alpha the caller gives.
QRgb ToRgb(TColor color, int alpha) {
  return qRgba(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
               static_cast<int>(color >> 16 & 0xFF), alpha);
}

void RequireRgb(const TPngImage& png) {
  // The resampling loops read only the R, G, B and A channels, so any other colour type is refused
  // before work starts.
  if (png.ColorType() != COLOR_RGB && png.ColorType() != COLOR_RGBALPHA) {
    throw EPngError(kOnlyRgbMessage);
  }
}

// cos and sin of quarter turns are not exact in floating point (cos 90° = 6e-17); values this
// close to 0 or to ±1 are taken as exact.
long double Snap(long double value) {
  constexpr long double kEpsilon = 1e-12L;
  if (std::fabs(value) < kEpsilon) return 0.0L;
  if (std::fabs(value - 1.0L) < kEpsilon) return 1.0L;
  if (std::fabs(value + 1.0L) < kEpsilon) return -1.0L;
  return value;
}

// The index c in the loops walks this order: the first three channels for RGB, all four when there
// is alpha.
constexpr TPngImage::Channel kColourChannels[] = {TPngImage::kRed, TPngImage::kGreen,
                                                  TPngImage::kBlue, TPngImage::kAlpha};

}  // namespace

// Averages the three channels and halves the result onto 128, so every result is a grey between
// 128 and 255. For example, 0x0000FF averages 85 and gives 128 + 42 = 170 in each channel.
TColor DisabledColor(TColor color) {
  const unsigned average = ((color & 0xFF) + (color >> 8 & 0xFF) + (color >> 16 & 0xFF)) / 3;
  const unsigned grey = 128 + average / 2;
  return grey | grey << 8 | grey << 16;
}

void GreyPixels(QImage& bitmap) {
  for (int x = 0; x < bitmap.width(); ++x) {
    for (int y = 0; y < bitmap.height(); ++y) {
      const QRgb pixel = bitmap.pixel(x, y);
      // Alpha is carried over unchanged; only the colour is greyed.
      bitmap.setPixel(x, y, ToRgb(DisabledColor(ToColor(pixel)), qAlpha(pixel)));
    }
  }
}

// Each image is drawn over a medium-grey background so its transparent parts take that grey. After
// greying, any pixel whose colour equals the grey of that background is made fully transparent.
// Images are copied into Width by Height canvases.
TImageList DisabledImages(const TImageList& source) {
  TImageList result;
  result.Width = source.Width;
  result.Height = source.Height;
  result.ColorDepth = source.ColorDepth;
  const QRgb background = ToRgb(kMediumGrey, 255);
  const QRgb transparentKey = ToRgb(DisabledColor(kMediumGrey), 255);
  for (const QImage& image : source.Images) {
    QImage work(source.Width, source.Height, QImage::Format_ARGB32);
    work.fill(background);
    {
      QPainter painter(&work);
      painter.drawImage(0, 0, image);
    }
    GreyPixels(work);
    for (int y = 0; y < work.height(); ++y) {
      for (int x = 0; x < work.width(); ++x) {
        if (work.pixel(x, y) == transparentKey) work.setPixel(x, y, qRgba(0, 0, 0, 0));
      }
    }
    result.Images.push_back(std::move(work));
  }
  return result;
}

// Output pixel x maps to source position x / sx = x·(width−1)/newWidth and is blended from its 2×2
// neighbours, weighted by the fraction. For example, width 3 to 4 gives sx = 2, so x = 3 reads
// 1.5: half of pixel 1 and half of pixel 2. Sizes below 2 are refused because width − 1 is the
// divisor.
void SmoothResizePng(TPngImage& png, int newWidth, int newHeight) {
  RequireRgb(png);
  const int width = png.Width();
  const int height = png.Height();
  if (width < 2 || height < 2) {
    throw EPngError("La imagen debe medir al menos 2 x 2 píxeles para cambiar su tamaño");
  }
  const bool alpha = png.ColorType() == COLOR_RGBALPHA;
  // The target keeps the colour type but always has 8 bits per sample.
  TPngImage target = TPngImage::CreateBlank(png.ColorType(), 8, newWidth, newHeight);
  const float sx = static_cast<float>(newWidth) / static_cast<float>(width - 1);
  const float sy = static_cast<float>(newHeight) / static_cast<float>(height - 1);
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < newHeight; ++y) {
    const float fy = static_cast<float>(y) / sy;
    const int iy = static_cast<int>(fy);
    const float wy[2] = {1.0f - (fy - static_cast<float>(iy)), fy - static_cast<float>(iy)};
    for (int x = 0; x < newWidth; ++x) {
      const float fx = static_cast<float>(x) / sx;
      const int ix = static_cast<int>(fx);
      const float wx[2] = {1.0f - (fx - static_cast<float>(ix)), fx - static_cast<float>(ix)};
      float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (int dx = 0; dx <= 1; ++dx) {
        for (int dy = 0; dy <= 1; ++dy) {
          // The scale factors keep ix + 1 and iy + 1 inside the picture; the clamp only
          // guards against single-precision rounding on very large sizes.
          const int px = std::min(ix + dx, width - 1);
          const int py = std::min(iy + dy, height - 1);
          const float weight = wx[dx] * wy[dy];
          for (int c = 0; c < channels; ++c) {
            sums[c] += weight * static_cast<float>(png.Sample(px, py, kColourChannels[c]));
          }
        }
      }
      for (int c = 0; c < channels; ++c) {
        // llrint rounds each weighted sum to the nearest integer, and ClampByte keeps it in
        // 0..255.
        target.SetSample(x, y, kColourChannels[c], ClampByte(std::llrint(sums[c])));
      }
    }
  }
  // The caller's image is replaced only after the whole target is filled; a throw before this
  // leaves it untouched.
  png = std::move(target);
}

// The angle is in degrees. The absolute cosine and sine are snapped, so 90° gives exactly swapped
// sizes: 100×50 gives minX −50, maxX 0, minY 0 and maxY 100, so the result is 50×100.
TRotatedSize RotatedSize(int width, int height, long double angle) {
  const double t = static_cast<double>(angle) * 2.0 * std::numbers::pi / 360.0;
  const double c = static_cast<double>(Snap(std::fabs(std::cos(t))));
  const double s = static_cast<double>(Snap(std::fabs(std::sin(t))));
  const double w = width;
  const double h = height;
  const double minX = MinDouble(MinDouble(w * c, w * c - h * s), MinDouble(-h * s, 0.0));
  const double minY = MinDouble(MinDouble(w * s, w * s + h * c), MinDouble(h * c, 0.0));
  const double maxX = MaxDouble(MaxDouble(w * c, w * c - h * s), -h * s);
  const double maxY = MaxDouble(MaxDouble(w * s, w * s + h * c), h * c);
  return {CeilDouble(maxX - minX), CeilDouble(maxY - minY)};
}

// Works backwards from the target. Each target pixel is rotated by −angle about the centre, using
// doubled coordinates plus one so that pixel centres stay integral. It is then shifted by ox and
// oy into source coordinates and sampled bilinearly.
void SmoothRotate(TPngImage& png, long double angle) {
  RequireRgb(png);
  const bool alpha = png.ColorType() == COLOR_RGBALPHA;
  const int width = png.Width();
  const int height = png.Height();
  const TRotatedSize size = RotatedSize(width, height, angle);
  TPngImage target = TPngImage::CreateBlank(png.ColorType(), 8, size.width, size.height);
  const int cx = size.width / 2;
  const int cy = size.height / 2;
  const long double t = -angle * std::numbers::pi_v<long double> / 180.0L;
  const long double sinT = Snap(std::sin(t));
  const long double cosT = Snap(std::cos(t));
  const int ox = (size.width - width) / 2;
  const int oy = (size.height - height) / 2;
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < size.height; ++y) {
    const long double ty = 2.0L * (y - cy) + 1;
    for (int x = 0; x < size.width; ++x) {
      const long double tx = 2.0L * (x - cx) + 1;
      const long double fx = (tx * cosT - ty * sinT - 1) / 2 + cx - ox;
      const long double fy = (tx * sinT + ty * cosT - 1) / 2 + cy - oy;
      const long double rx = std::nearbyint(fx);
      const long double ry = std::nearbyint(fy);
      // Target pixels whose rounded source position falls outside the picture keep the blank
      // image's value.
      if (rx < 0 || rx >= width || ry < 0 || ry >= height) continue;
      const int ix = static_cast<int>(rx);
      const int iy = static_cast<int>(ry);
      const long double ex = fx - ix;
      const long double ey = fy - iy;
      // On the last column or row, the second neighbour is clamped onto the edge pixel itself.
      const int ix2 = ClampInt(ix + 1, 0, width - 1);
      const int iy2 = ClampInt(iy + 1, 0, height - 1);
      for (int c = 0; c < channels; ++c) {
        const TPngImage::Channel channel = kColourChannels[c];
        const long double p00 = png.Sample(ix, iy, channel);
        const long double p10 = png.Sample(ix2, iy, channel);
        const long double p01 = png.Sample(ix, iy2, channel);
        const long double p11 = png.Sample(ix2, iy2, channel);
        const long double top = (p10 - p00) * ex + p00;
        const long double bottom = (p11 - p01) * ex + p01;
        target.SetSample(x, y, channel, ClampByte(std::llrint((bottom - top) * ey + top)));
      }
    }
  }
  png = std::move(target);
}

void GrayBlend(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, std::uint8_t amount) {
  // Luminance is weighted 0.3, 0.59 and 0.11 and rounded to a whole byte.
  const double gray =
      static_cast<std::uint8_t>(std::nearbyint(red * 0.3 + green * 0.59 + blue * 0.11));
  const auto blend = [&](std::uint8_t channel) {
    const long long value =
        std::llrint(channel / 256.0 * (255 - amount)) + std::llrint(gray / 256.0 * (amount + 1));
    // The two rounded terms can reach 256: channel and grey both 255 with amount 127 give 128 +
    // 128.
    return static_cast<std::uint8_t>(std::min<long long>(value, 255));
  };
  red = blend(red);
  green = blend(green);
  blue = blend(blue);
}

void MakePngGrayscale(TPngImage& png, std::uint8_t amount) {
  // Grey types are left unchanged. Palette images blend their palette entries, not their pixels.
  // Other types blend R, G and B per pixel and leave alpha alone.
  switch (png.ColorType()) {
    case COLOR_GRAYSCALE:
    case COLOR_GRAYSCALEALPHA: return;
    case COLOR_PALETTE: {
      std::vector<TPngPaletteEntry> palette = png.Palette();
      for (TPngPaletteEntry& entry : palette) GrayBlend(entry.red, entry.green, entry.blue, amount);
      png.SetPalette(std::move(palette));
      return;
    }
    default:
      for (int y = 0; y < png.Height(); ++y) {
        for (int x = 0; x < png.Width(); ++x) {
          std::uint8_t red = png.Sample(x, y, TPngImage::kRed);
          std::uint8_t green = png.Sample(x, y, TPngImage::kGreen);
          std::uint8_t blue = png.Sample(x, y, TPngImage::kBlue);
          GrayBlend(red, green, blue, amount);
          png.SetSample(x, y, TPngImage::kRed, red);
          png.SetSample(x, y, TPngImage::kGreen, green);
          png.SetSample(x, y, TPngImage::kBlue, blue);
        }
      }
  }
}

int ClampInt(int value, int low, int high) {
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

std::uint8_t ClampByte(long long value) {
  if (value > 255) return 255;
  if (value < 0) return 0;
  return static_cast<std::uint8_t>(value);
}

double MinDouble(double a, double b) {
  return a < b ? a : b;
}
double MaxDouble(double a, double b) {
  return a > b ? a : b;
}

int CeilDouble(double value) {
  const double whole = std::trunc(value);
  // Adds one only for a positive fraction, because truncation already rounds negatives up: 2.3
  // gives 3 and −2.3 gives −2.
  return static_cast<int>(whole) + (value - whole > 0.0 ? 1 : 0);
}

}  // namespace ovisto::components
