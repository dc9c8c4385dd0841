/*
 * Loads and saves TPngImage through libpng. LoadFromFile and SaveToFile open the file, check the
 * signature or the image's own state, create libpng structures owned by ReadStructs or
 * WriteStructs, and hand over to PngFileAccess. Its Read and Write set a setjmp point; a libpng
 * error copies its message into PngContext and jumps back there, which becomes false and then an
 * EPngError in the caller. Pixels live in one row-major buffer that Allocate sizes from width,
 * height, channels and bit depth.
 */
#include "components/PngImage.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <png.h>

namespace ovisto::components {

namespace {

// Allowed pairs of colour type and bit depth; an unknown colour type gives false.
bool BitDepthAllowed(int colorType, int bitDepth) {
  switch (colorType) {
    case COLOR_GRAYSCALE:
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case COLOR_PALETTE: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case COLOR_RGB:
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA: return bitDepth == 8 || bitDepth == 16;
    default: return false;
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Throws with the system's error text; the returned handle closes the file when it is dropped.
FilePtr OpenFile(const std::filesystem::path& file, const char* mode) {
  FilePtr handle(std::fopen(file.c_str(), mode));
  if (!handle) {
    throw EPngError("No se puede abrir " + file.string() + ": " + std::strerror(errno));
  }
  return handle;
}

// libpng reports errors by a long jump back to the function that set it up. Those functions
// below keep no object with a destructor of their own between setjmp and the library calls;
// what they fill lives in the caller, and the message is copied into the context.
struct PngContext {
  // The message is copied in, cut to 255 characters, so it outlives libpng's structures.
  char message[256] = "";
};

// Never returns to libpng: it jumps to the setjmp in PngFileAccess, which then returns false.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are ignored.
void OnPngWarning(png_structp, png_const_charp) {}

// Frees libpng's structures on every way out of the caller (not of the jumping function).
struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // The info pointer is passed only once it has been created.
  ~ReadStructs() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};
struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStructs() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

}  // namespace

// Reads and writes the file through libpng on behalf of TPngImage.
struct PngFileAccess {
  static bool Read(png_structp png, png_infop info, std::FILE* file, TPngImage& image,
                   std::vector<png_bytep>& rows) {
    // Reached a second time after an error; whatever was already written into image stays, and the
    // caller throws.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // libpng rebuilds full rows from interlaced files, so the single png_read_image pass fills the
    // buffer just as for plain files.
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Sizes above INT_MAX are raised as a libpng error so they take the same jump and message
    // path.
    if (width > static_cast<png_uint_32>(std::numeric_limits<int>::max()) ||
        height > static_cast<png_uint_32>(std::numeric_limits<int>::max())) {
      png_error(png, "image too large");
    }
    image.width_ = static_cast<int>(width);
    image.height_ = static_cast<int>(height);
    image.colorType_ = colorType;
    image.bitDepth_ = bitDepth;
    // Allocate sizes the buffer from the fields just set, and rows points into it, so libpng
    // writes straight into the image.
    image.Allocate();
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.ScanLine(static_cast<int>(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);

    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (png_get_PLTE(png, info, &palette, &paletteSize) != 0) {
      image.palette_.resize(static_cast<std::size_t>(paletteSize));
      for (int i = 0; i < paletteSize; ++i) {
        image.palette_[i] = {palette[i].red, palette[i].green, palette[i].blue};
      }
    }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_color_16p color = nullptr;
    // For palette images tRNS holds one alpha per entry; for grey and RGB images it holds a single
    // transparent colour.
    if (png_get_tRNS(png, info, &alpha, &alphaCount, &color) != 0) {
      if (colorType == PNG_COLOR_TYPE_PALETTE) {
        image.transparency_.paletteAlpha.assign(alpha, alpha + alphaCount);
      } else if (color != nullptr) {
        image.transparency_.hasColor = true;
        image.transparency_.gray = color->gray;
        image.transparency_.rgb = {color->red, color->green, color->blue};
      }
    }
    return true;
  }

  static bool Write(png_structp png, png_infop info, std::FILE* file, const TPngImage& image,
                    std::vector<png_bytep>& rows, std::vector<png_color>& palette) {
    // A libpng error while writing returns false; SaveToFile reports it after closing the file.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width_),
                 static_cast<png_uint_32>(image.height_), image.bitDepth_, image.colorType_,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette_.empty()) {
      png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    // Transparency is written only where its kind fits the colour type: per-entry alpha for
    // palette images, one colour for grey or RGB; other pairings are dropped.
    const TPngTransparency& trns = image.transparency_;
    if (!trns.paletteAlpha.empty() && image.colorType_ == COLOR_PALETTE) {
      png_set_tRNS(png, info, trns.paletteAlpha.data(), static_cast<int>(trns.paletteAlpha.size()),
                   nullptr);
    } else if (trns.hasColor &&
               (image.colorType_ == COLOR_GRAYSCALE || image.colorType_ == COLOR_RGB)) {
      png_color_16 color{};
      color.gray = trns.gray;
      color.red = trns.rgb[0];
      color.green = trns.rgb[1];
      color.blue = trns.rgb[2];
      png_set_tRNS(png, info, nullptr, 0, &color);
    }
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
  }
};

// Samples per pixel; palette and grey images have one.
int TPngImage::Channels() const {
  switch (colorType_) {
    case COLOR_RGB: return 3;
    case COLOR_GRAYSCALEALPHA: return 2;
    case COLOR_RGBALPHA: return 4;
    default: return 1;
  }
}

void TPngImage::Allocate() {
  const std::size_t bitsPerPixel = static_cast<std::size_t>(Channels()) * bitDepth_;
  // Row length rounds bits up to whole bytes: 10 pixels of 4-bit palette data take 40 bits, 5
  // bytes; 3 pixels of 16-bit RGBA take 192 bits, 24 bytes. The product with the height is checked
  // for overflow before the zeroed buffer is made.
  rowBytes_ = (static_cast<std::size_t>(width_) * bitsPerPixel + 7) / 8;
  if (height_ > 0 && rowBytes_ > std::numeric_limits<std::size_t>::max() / height_) {
    throw EPngError("La imagen es demasiado grande");
  }
  pixels_.assign(rowBytes_ * static_cast<std::size_t>(height_), 0);
}

TPngImage TPngImage::CreateBlank(int colorType, int bitDepth, int width, int height) {
  // Everything is checked before an image is built; the new pixels are all zero and there is no
  // palette.
  if (!BitDepthAllowed(colorType, bitDepth)) {
    throw EPngError("Tipo de color o profundidad de bits no válidos");
  }
  if (width < 1 || height < 1) throw EPngError("Una imagen PNG mide al menos 1 x 1 píxeles");
  TPngImage image;
  image.width_ = width;
  image.height_ = height;
  image.colorType_ = colorType;
  image.bitDepth_ = bitDepth;
  image.Allocate();
  return image;
}

void TPngImage::SetPalette(std::vector<TPngPaletteEntry> palette) {
  // A palette over 256 entries is refused and the old one kept.
  if (palette.size() > 256) throw EPngError("Una paleta tiene como mucho 256 colores");
  palette_ = std::move(palette);
}

TPngImage TPngImage::LoadFromFile(const std::filesystem::path& file) {
  FilePtr handle = OpenFile(file, "rb");
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, handle.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    throw EPngError(file.string() + " no es una imagen PNG");
  }
  PngContext context;
  ReadStructs structs;
  structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
  if (structs.png == nullptr) throw EPngError("No se puede leer " + file.string());
  structs.info = png_create_info_struct(structs.png);
  if (structs.info == nullptr) throw EPngError("No se puede leer " + file.string());
  // The 8 signature bytes were already read above, so libpng is told not to expect them again.
  png_set_sig_bytes(structs.png, sizeof signature);
  TPngImage image;
  std::vector<png_bytep> rows;
  // image and rows belong to this function, so they are still valid after a jump out of Read.
  if (!PngFileAccess::Read(structs.png, structs.info, handle.get(), image, rows))
    throw EPngError(file.string() + ": " + context.message);
  return image;
}

void TPngImage::SaveToFile(const std::filesystem::path& file) const {
  // The checks come before the file is opened, so a refused image neither creates nor truncates
  // the file.
  if (width_ < 1 || height_ < 1) throw EPngError("Una imagen vacía no se puede guardar");
  if (colorType_ == COLOR_PALETTE && palette_.empty()) {
    throw EPngError("Una imagen de paleta necesita su paleta");
  }
  FilePtr handle = OpenFile(file, "wb");
  PngContext context;
  WriteStructs structs;
  structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
  if (structs.png == nullptr) throw EPngError("No se puede escribir " + file.string());
  structs.info = png_create_info_struct(structs.png);
  if (structs.info == nullptr) throw EPngError("No se puede escribir " + file.string());
  std::vector<png_bytep> rows(static_cast<std::size_t>(height_));
  // const_cast only to fit libpng's row pointer type.
  for (int y = 0; y < height_; ++y) rows[y] = const_cast<png_bytep>(ScanLine(y));
  std::vector<png_color> palette;
  for (const TPngPaletteEntry& entry : palette_)
    palette.push_back({entry.red, entry.green, entry.blue});
  const bool ok =
      PngFileAccess::Write(structs.png, structs.info, handle.get(), *this, rows, palette);
  // The file is closed explicitly so a failing close is caught; a libpng error is reported in
  // preference to it.
  const bool closed = std::fclose(handle.release()) == 0;
  if (!ok) throw EPngError(file.string() + ": " + context.message);
  if (!closed)
    throw EPngError("No se puede escribir " + file.string() + ": " + std::strerror(errno));
}

}  // namespace ovisto::components
