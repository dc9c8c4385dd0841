#pragma once

// Resampling of a picture to a new size with the Mitchell-Netravali filter (B = C = 1/3),
// taken over a support radius of 1.0 source pixel (widened by the reduction factor when
// shrinking), weights normalised. Used for touch-button pictures that are not PNG.

#include <QImage>

namespace ovisto::components {

// The source scaled to width x height (both at least 1), as ARGB32.
QImage MitchellStretch(const QImage& source, int width, int height);

}  // namespace ovisto::components
