/*
 * Tests the picture helpers: the disabled colour and image list, PNG files kept through saving and
 * loading, and the smooth resize, rotate and greyscale operations on TPngImage. MakeRgb builds a
 * small picture from rows of channel values and Pixels reads one back in the same shape, so most
 * checks compare whole pixel grids. Refusals are expected as EPngError with the picture left as it
 * was.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/GraphicsHelpers.h"
#include "tests/support/TempFolder.h"

namespace ovisto::components {
namespace {

// A small RGB(A) picture from rows of {red, green, blue, alpha} pixels.
using Pixel = std::vector<int>;
// Width comes from the first row, so every row must be at least that long; without alpha only
// three channels are written and a fourth value is ignored.
TPngImage MakeRgb(const std::vector<std::vector<Pixel>>& rows, bool alpha, int bitDepth = 8) {
  TPngImage png =
      TPngImage::CreateBlank(alpha ? COLOR_RGBALPHA : COLOR_RGB, bitDepth,
                             static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < png.Height(); ++y) {
    for (int x = 0; x < png.Width(); ++x) {
      const Pixel& pixel = rows[y][x];
      for (int c = 0; c < (alpha ? 4 : 3); ++c) {
        png.SetSample(x, y, static_cast<TPngImage::Channel>(c),
                      static_cast<std::uint8_t>(pixel[c]));
      }
    }
  }
  return png;
}

// Reads four channels only for COLOR_RGBALPHA and three for every other type, so pixels of RGB
// pictures come back as three values.
std::vector<std::vector<Pixel>> Pixels(const TPngImage& png) {
  const bool alpha = png.ColorType() == COLOR_RGBALPHA;
  std::vector<std::vector<Pixel>> rows(static_cast<std::size_t>(png.Height()));
  for (int y = 0; y < png.Height(); ++y) {
    for (int x = 0; x < png.Width(); ++x) {
      Pixel pixel;
      for (int c = 0; c < (alpha ? 4 : 3); ++c) {
        pixel.push_back(png.Sample(x, y, static_cast<TPngImage::Channel>(c)));
      }
      rows[y].push_back(pixel);
    }
  }
  return rows;
}

// Grey level g as an opaque RGB pixel.
Pixel G(int g) {
  // The 255 only matters in RGBA pictures; MakeRgb drops it for RGB ones.
  return {g, g, g, 255};
}

// Each expected result is a grey with equal channels, from 0x808080 for black up to white, which
// stays white; 0x0000FF gives 0xAAAAAA, the same grey DisabledImages yields below for pure red.
TEST(DisabledColor, LiesBetweenMediumGreyAndWhite) {
  const struct {
    TColor color;
    TColor disabled;
  } cases[] = {
      {0xFFFFFF, 0xFFFFFF}, {0x000000, 0x808080}, {0xA4A0A0, 0xD0D0D0}, {0x0000FF, 0xAAAAAA}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color);
    EXPECT_EQ(DisabledColor(c.color), c.disabled);
  }
}

TEST(DisabledImages, GreysEachImageAndMakesTheBackgroundTransparent) {
  TImageList empty;
  empty.Width = 24;
  empty.Height = 20;
  empty.ColorDepth = 8;
  // An empty list keeps its width, height and colour depth.
  const TImageList none = DisabledImages(empty);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(std::vector<int>({none.Width, none.Height, none.ColorDepth}),
            std::vector<int>({24, 20, 8}));

  TImageList icons;
  icons.Width = 2;
  icons.Height = 1;
  QImage icon(2, 1, QImage::Format_ARGB32);
  icon.setPixel(0, 0, qRgba(255, 0, 0, 255));  // red
  icon.setPixel(1, 0, qRgba(0, 0, 0, 0));      // nothing drawn: background
  icons.Images = {icon, icon};
  const TImageList disabled = DisabledImages(icons);
  ASSERT_EQ(disabled.Count(), 2);
  for (const QImage& image : disabled.Images) {
    // The opaque red pixel becomes grey 0xAA and stays opaque, and the transparent one stays
    // transparent, in both copies.
    EXPECT_EQ(image.pixel(0, 0), qRgba(0xAA, 0xAA, 0xAA, 255));
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
  }
}

TEST(PngImage, KeepsEveryColourTypeAndBitDepthThroughAFile) {
  const struct {
    int colorType;
    int bitDepth;
  } cases[] = {{COLOR_GRAYSCALE, 1}, {COLOR_GRAYSCALE, 8},      {COLOR_GRAYSCALE, 16},
               {COLOR_RGB, 8},       {COLOR_RGB, 16},           {COLOR_PALETTE, 4},
               {COLOR_PALETTE, 8},   {COLOR_GRAYSCALEALPHA, 8}, {COLOR_RGBALPHA, 8},
               {COLOR_RGBALPHA, 16}};
  ovisto::testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.colorType) + "/" + std::to_string(c.bitDepth));
    TPngImage png = TPngImage::CreateBlank(c.colorType, c.bitDepth, 5, 3);
    // Sample bits only: the bits that pad the last byte of a row are not kept.
    const std::size_t rowBits = static_cast<std::size_t>(png.Width()) * png.Channels() * c.bitDepth;
    for (int y = 0; y < png.Height(); ++y) {
      for (std::size_t i = 0; i < png.RowBytes(); ++i) {
        // Raw scanline bytes in a fixed pattern, with bytes that reach into row padding masked to
        // their sample bits: grey at 1 bit and 5 pixels has rowBits 5, so byte 0 is masked with
        // 0xFF << 3, keeping its top five bits (0xF8).
        std::uint8_t value = static_cast<std::uint8_t>((y * 31 + i * 17) & 0xFF);
        if ((i + 1) * 8 > rowBits)
          value &= static_cast<std::uint8_t>(0xFF << ((i + 1) * 8 - rowBits));
        png.ScanLine(y)[i] = value;
      }
    }
    // A palette of 2^bitDepth entries makes every index the pattern can produce valid.
    if (c.colorType == COLOR_PALETTE) {
      std::vector<TPngPaletteEntry> palette;
      for (int i = 0; i < (1 << c.bitDepth); ++i)
        palette.push_back({static_cast<std::uint8_t>(i), 7, 9});
      png.SetPalette(palette);
    }
    // Every case writes the same file, replacing the picture of the case before.
    const std::string file = folder / "picture.png";
    png.SaveToFile(file);
    const TPngImage loaded = TPngImage::LoadFromFile(file);
    EXPECT_EQ(loaded.ColorType(), c.colorType);
    EXPECT_EQ(loaded.BitDepth(), c.bitDepth);
    // Palettes must match as well, whatever they hold for types without one.
    EXPECT_EQ(loaded.Palette(), png.Palette());
    ASSERT_EQ(loaded.RowBytes(), png.RowBytes());
    for (int y = 0; y < png.Height(); ++y) {
      EXPECT_EQ(
          std::vector<std::uint8_t>(loaded.ScanLine(y), loaded.ScanLine(y) + loaded.RowBytes()),
          std::vector<std::uint8_t>(png.ScanLine(y), png.ScanLine(y) + png.RowBytes()));
    }
  }
}

TEST(PngImage, RefusesAFileThatIsNoPng) {
  ovisto::testing::TempFolder folder;
  const std::string file = folder / "fake.png";
  FILE* out = std::fopen(file.c_str(), "wb");
  // Content that starts like another picture format must be refused, and so must a file that does
  // not exist.
  std::fputs("GIF89a and more", out);
  std::fclose(out);
  EXPECT_THROW(TPngImage::LoadFromFile(file), EPngError);
  EXPECT_THROW(TPngImage::LoadFromFile(folder / "missing.png"), EPngError);
}

TEST(SmoothResizePng, RefusesOtherColourTypesAndPicturesUnderTwoPixels) {
  const struct {
    int colorType;
    int width;
    int height;
    const char* message;
  } cases[] = {{COLOR_GRAYSCALE, 4, 4, kOnlyRgbMessage},
               {COLOR_PALETTE, 4, 4, kOnlyRgbMessage},
               {COLOR_GRAYSCALEALPHA, 4, 4, kOnlyRgbMessage},
               {COLOR_RGB, 1, 4, nullptr},
               {COLOR_RGBALPHA, 4, 1, nullptr},
               {COLOR_RGB, 1, 1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.colorType) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    TPngImage png = TPngImage::CreateBlank(c.colorType, 8, c.width, c.height);
    // Any exception other than EPngError escapes the try and fails the test; a case without a
    // message only checks the error type.
    try {
      SmoothResizePng(png, 10, 10);
      ADD_FAILURE() << "not refused";
    } catch (const EPngError& error) {
      if (c.message != nullptr) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
    // After a refusal the width and colour type are as before.
    EXPECT_EQ(png.Width(), c.width);
    EXPECT_EQ(png.ColorType(), c.colorType);
  }
  TPngImage rgb = TPngImage::CreateBlank(COLOR_RGB, 8, 4, 4);
  // A target width of 0 is refused too, again without changing the picture.
  EXPECT_THROW(SmoothResizePng(rgb, 0, 5), EPngError);
  EXPECT_EQ(rgb.Width(), 4);
}

TEST(SmoothResizePng, SamplesBilinearlyWithTheScaleOfWidthMinusOne) {
  // Same size is no identity: column x samples source position x·(W-1)/W.
  TPngImage same = MakeRgb({{G(0), G(90), G(180)}, {G(0), G(90), G(180)}}, false);
  SmoothResizePng(same, 3, 2);
  // Source positions 0, 2/3 and 4/3 give 0, 60 (two thirds of the way to 90) and 120 (90 plus a
  // third of the next 90).
  EXPECT_EQ(Pixels(same),
            (std::vector<std::vector<Pixel>>{{{0, 0, 0}, {60, 60, 60}, {120, 120, 120}},
                                             {{0, 0, 0}, {60, 60, 60}, {120, 120, 120}}}));

  // Doubling a 2-pixel ramp, with alpha carried the same way; 16-bit input gives 8 bits.
  TPngImage wide = MakeRgb(
      {{{0, 200, 40, 0}, {200, 0, 40, 200}}, {{0, 200, 40, 0}, {200, 0, 40, 200}}}, true, 16);
  // Column x samples x·(2-1)/4: x = 1 lands a quarter of the way, giving red 50, green 150 and
  // alpha 50; x = 3 lands at 0.75, so the last column never reaches the second source pixel.
  SmoothResizePng(wide, 4, 2);
  EXPECT_EQ(wide.BitDepth(), 8);
  EXPECT_EQ(wide.ColorType(), COLOR_RGBALPHA);
  EXPECT_EQ(Pixels(wide)[0],
            (std::vector<Pixel>{
                {0, 200, 40, 0}, {50, 150, 40, 50}, {100, 100, 40, 100}, {150, 50, 40, 150}}));
}

// 100x50 at 45° gives (100 + 50)·cos 45° ≈ 106.07, expected as 107, so partial pixels count up;
// quarter turns must not gain a spare pixel from rounding, which 3x2 -> 2x3 and 1x1 -> 1x1 check.
TEST(RotatedSize, QuarterTurnsSwapTheSidesExactly) {
  const struct {
    int width;
    int height;
    long double angle;
    TRotatedSize size;
  } cases[] = {{3, 2, 0, {3, 2}},         {3, 2, 90, {2, 3}},        {100, 50, 90, {50, 100}},
               {100, 50, -90, {50, 100}}, {100, 50, 270, {50, 100}}, {100, 50, 180, {100, 50}},
               {100, 50, 45, {107, 107}}, {1, 1, 90, {1, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " by " +
                 std::to_string(static_cast<double>(c.angle)));
    EXPECT_EQ(RotatedSize(c.width, c.height, c.angle), c.size);
  }
}

TEST(SmoothRotate, TurnsClockwiseAndFlipsOnAHalfTurn) {
  const std::vector<std::vector<Pixel>> source = {{G(10), G(20), G(30)}, {G(40), G(50), G(60)}};
  TPngImage quarter = MakeRgb(source, false);
  // The 3x2 picture becomes 2 wide and 3 tall.
  SmoothRotate(quarter, 90);
  // Clockwise: the left column, read upwards, becomes the top row.
  EXPECT_EQ(Pixels(quarter), (std::vector<std::vector<Pixel>>{{{40, 40, 40}, {10, 10, 10}},
                                                              {{50, 50, 50}, {20, 20, 20}},
                                                              {{60, 60, 60}, {30, 30, 30}}}));

  TPngImage none = MakeRgb(source, false);
  // A zero angle leaves every pixel as it was.
  SmoothRotate(none, 0);
  EXPECT_EQ(Pixels(none), Pixels(MakeRgb(source, false)));

  // A half turn of an even-sized picture is the picture flipped both ways.
  const std::vector<std::vector<Pixel>> even = {{G(1), G(2), G(3), G(4)}, {G(5), G(6), G(7), G(8)}};
  TPngImage half = MakeRgb(even, true);
  SmoothRotate(half, 180);
  EXPECT_EQ(Pixels(half),
            (std::vector<std::vector<Pixel>>{{G(8), G(7), G(6), G(5)}, {G(4), G(3), G(2), G(1)}}));
}

TEST(SmoothRotate, LeavesTheUncoveredCornersTransparentAndRefusesOtherTypes) {
  std::vector<std::vector<Pixel>> rows(6, std::vector<Pixel>(6, {200, 100, 50, 255}));
  TPngImage png = MakeRgb(rows, true);
  // 6x6 at 45°: 12·cos 45° ≈ 8.49, so 9x9; its corners lie outside the turned square and keep
  // alpha 0, while the centre pixel (4,4) has the square's colour.
  SmoothRotate(png, 45);
  ASSERT_EQ(png.Width(), 9);
  EXPECT_EQ(png.Sample(0, 0, TPngImage::kAlpha), 0);
  EXPECT_EQ(png.Sample(8, 8, TPngImage::kAlpha), 0);
  EXPECT_EQ(Pixels(png)[4][4], (Pixel{200, 100, 50, 255}));

  TPngImage palette = TPngImage::CreateBlank(COLOR_PALETTE, 8, 3, 3);
  // Palette pictures are refused and keep their width.
  EXPECT_THROW(SmoothRotate(palette, 90), EPngError);
  EXPECT_EQ(palette.Width(), 3);
}

TEST(MakePngGrayscale, BlendsTowardsTheGreyValue) {
  const std::vector<std::vector<Pixel>> source = {
      {{200, 100, 50, 77}, {255, 255, 255, 255}, {0, 0, 0, 0}}};
  // gray(200, 100, 50) = round(60 + 59 + 5.5) = 124 (a half rounds to even).
  const struct {
    std::uint8_t amount;
    std::vector<Pixel> expected;
  } cases[] = {
      {255, {{124, 124, 124, 77}, {255, 255, 255, 255}, {0, 0, 0, 0}}},
      {0, {{199, 100, 50, 77}, {255, 255, 255, 255}, {0, 0, 0, 0}}},
      {128, {{161, 112, 87, 77}, {255, 255, 255, 255}, {0, 0, 0, 0}}},
  };
  // Alpha is kept in every case, and white and fully transparent black stay as they are; amount 0
  // is no exact no-op, since red 200 is expected as 199.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.amount));
    TPngImage png = MakeRgb(source, true);
    MakePngGrayscale(png, c.amount);
    EXPECT_EQ(Pixels(png)[0], c.expected);
  }

  TPngImage palette = TPngImage::CreateBlank(COLOR_PALETTE, 8, 2, 1);
  palette.SetPalette({{200, 100, 50}, {255, 255, 255}});
  palette.ScanLine(0)[1] = 1;
  // In a palette picture the entries turn grey and the pixel indices stay, so index 1 still points
  // to white.
  MakePngGrayscale(palette, 255);
  EXPECT_EQ(palette.Palette(), (std::vector<TPngPaletteEntry>{{124, 124, 124}, {255, 255, 255}}));
  EXPECT_EQ(palette.ScanLine(0)[1], 1);

  // Pure grey types are left unchanged.
  for (const int type : {COLOR_GRAYSCALE, COLOR_GRAYSCALEALPHA}) {
    TPngImage grey = TPngImage::CreateBlank(type, 8, 2, 1);
    grey.ScanLine(0)[0] = 33;
    MakePngGrayscale(grey, 255);
    EXPECT_EQ(grey.ScanLine(0)[0], 33);
  }
}

}  // namespace
}  // namespace ovisto::components
