/*
 * Scales an image in two separable passes with a Mitchell-Netravali kernel. Contributions works
 * out once per axis the source window and normalised weights of every target index;
 * MitchellStretch applies the column table along each source row into a buffer of doubles, then
 * the row table down each column of that buffer, rounding only at the end.
 */
#include "components/MitchellResample.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace ovisto::components {

namespace {

constexpr double kRadius = 1.0;

// With B = C = 1/3 the kernel gives (6 − 2/3)/6 = 8/9 at 0, 1/18 at 1, and 0 from 2 on.
double Mitchell(double x) {
  constexpr double b = 1.0 / 3.0;
  constexpr double c = 1.0 / 3.0;
  x = std::fabs(x);
  if (x < 1.0) {
    return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
  }
  if (x < 2.0) {
    return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x +
            (8 * b + 24 * c)) /
           6;
  }
  return 0.0;
}

struct Contribution {
  int first = 0;
  std::vector<double> weights;
};

// For every target index, the source indexes it reads (clamped to the edge) and their weights.
std::vector<Contribution> Contributions(int sourceSize, int targetSize) {
  // Example, 100 to 50 pixels: scale 0.5, so filterScale 0.5 and support 2. Target 0 is centred on
  // source 0.5 and reads j = −2..3 at distances (0.5 − j)·0.5 = 1.25, 0.75, 0.25, −0.25, −0.75,
  // −1.25; the two outside the radius get weight 0. When enlarging, filterScale stays 1 and the
  // window spans one source pixel either side.
  const double scale = static_cast<double>(targetSize) / sourceSize;
  const double filterScale = std::min(scale, 1.0);
  const double support = kRadius / filterScale;
  std::vector<Contribution> result(static_cast<std::size_t>(targetSize));
  for (int i = 0; i < targetSize; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    // The window may start below 0 or run past the end; both passes clamp each index, repeating
    // the edge pixels.
    const int left = static_cast<int>(std::floor(centre - support));
    const int right = static_cast<int>(std::ceil(centre + support));
    Contribution& contribution = result[i];
    contribution.first = left;
    double total = 0.0;
    for (int j = left; j <= right; ++j) {
      const double distance = (centre - j) * filterScale;
      const double weight = std::fabs(distance) <= kRadius ? Mitchell(distance) : 0.0;
      contribution.weights.push_back(weight);
      total += weight;
    }
    // Dividing by the sum makes each target a weighted mean, so a flat area keeps its value.
    if (total > 0.0) {
      for (double& weight : contribution.weights) weight /= total;
    }
  }
  return result;
}

int Channel(QRgb pixel, int channel) {
  switch (channel) {
    case 0: return qRed(pixel);
    case 1: return qGreen(pixel);
    case 2: return qBlue(pixel);
    default: return qAlpha(pixel);
  }
}

}  // namespace

QImage MitchellStretch(const QImage& source, int width, int height) {
  if (width < 1 || height < 1 || source.isNull()) {
    throw std::invalid_argument("Tamaño de imagen no válido");
  }
  // Non-premultiplied ARGB32 lets every channel be read as 0 to 255 through Channel, and colour is
  // filtered separately from alpha.
  const QImage input = source.convertToFormat(QImage::Format_ARGB32);
  const int sourceWidth = input.width();
  const int sourceHeight = input.height();
  const std::vector<Contribution> columns = Contributions(sourceWidth, width);
  const std::vector<Contribution> rows = Contributions(sourceHeight, height);

  // Horizontal pass into a buffer of doubles, then the vertical pass.
  std::vector<double> horizontal(static_cast<std::size_t>(width) * sourceHeight * 4);
  // Doubles are kept between the passes, indexed (y·width + x)·4 + c, so that rounding happens
  // once.
  for (int y = 0; y < sourceHeight; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(input.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const Contribution& contribution = columns[x];
      for (int c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (std::size_t k = 0; k < contribution.weights.size(); ++k) {
          const int sx = std::clamp(contribution.first + static_cast<int>(k), 0, sourceWidth - 1);
          sum += contribution.weights[k] * Channel(line[sx], c);
        }
        horizontal[(static_cast<std::size_t>(y) * width + x) * 4 + c] = sum;
      }
    }
  }
  QImage result(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    const Contribution& contribution = rows[y];
    for (int x = 0; x < width; ++x) {
      int value[4] = {};
      for (int c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (std::size_t k = 0; k < contribution.weights.size(); ++k) {
          const int sy = std::clamp(contribution.first + static_cast<int>(k), 0, sourceHeight - 1);
          sum += contribution.weights[k] *
                 horizontal[(static_cast<std::size_t>(sy) * width + x) * 4 + c];
        }
        // Rounded to nearest and clamped to 0..255 before packing.
        value[c] = std::clamp(static_cast<int>(std::lround(sum)), 0, 255);
      }
      line[x] = qRgba(value[0], value[1], value[2], value[3]);
    }
  }
  return result;
}

}  // namespace ovisto::components
