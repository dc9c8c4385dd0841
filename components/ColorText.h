#pragma once

// Colours written as text, the way the categories file gives them: a colour name such as
// "clSkyBlue" (any case), or a number in decimal or in hexadecimal after "$" or "0x", read as
// 0x00BBGGRR.

#include <QColor>
#include <QString>

#include "components/GraphicsHelpers.h"

namespace ovisto::components {

// False (and `color` untouched) for a text that is neither.
bool TryStringToColor(const QString& text, TColor& color);

// The colour as Qt draws it (0x00BBGGRR: red in the low byte).
QColor ToQColor(TColor color);

}  // namespace ovisto::components
