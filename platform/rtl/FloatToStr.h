#pragma once

#include <string>

namespace ovisto::rtl {

// The general number form of the Delphi run-time library (FloatToStr: ffGeneral,
// precision 15, no minimum exponent digits), decimal separator '.':
// - the value is rounded to 15 significant digits, trailing zeros and a bare '.' dropped;
// - with d.ddd × 10^e the scientific exponent of the rounded value, the fixed form is used
//   for -5 < e < 15 (0.0001 -> "0.0001", 999999999999999 -> "999999999999999"), and the
//   scientific form otherwise: mantissa, 'E', '-' for a negative exponent, the exponent
//   without leading zeros (1E-5 -> "1E-5", 1E15 -> "1E15", 1.5E20 -> "1.5E20").
//   In the library's terms (value = 0.ddd × 10^x): scientific when x > precision or
//   x < -3. Its documentation words the lower bound as "at least 0.00001", but the rule
//   above is what it does: 0.0001 stays fixed and 0.00005 and 0.00001 are written with E;
// - 0 and -0 give "0"; NaN gives "NAN", infinities "INF" and "-INF".
std::string FloatToStr(double value);

// The JSON number text of a value, as FloatToStr writes it (its finite forms are all valid
// JSON numbers); NaN and infinities, which JSON cannot hold, give "null".
std::string JsonNumberText(double value);

}  // namespace ovisto::rtl
