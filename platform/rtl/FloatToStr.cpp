#include "platform/rtl/FloatToStr.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ovisto::rtl {
namespace {

constexpr int kPrecision = 15;

struct Decimal {
  std::string digits;  // significant digits, no trailing zeros, at least one
  int exponent = 0;    // value = d.ddd × 10^exponent
};

// The magnitude rounded to 15 significant digits. Like the Delphi library, the value is
// first written with 18 digits and that text is then rounded half up, so 0.1 + 0.2 gives
// 0.3 and 0.285 gives 0.285.
Decimal RoundToPrecision(double magnitude) {
  char buffer[40];
  // d.ddddddddddddddddde±xx, as printf's "%.17e" writes it (without its cost: every float
  // of every answer row comes through here).
  const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                     std::chars_format::scientific, 17);
  *written.ptr = '\0';
  std::string all;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') all += *p;
  }
  Decimal result;
  result.exponent = std::atoi(p + 1);
  result.digits = all.substr(0, kPrecision);
  if (all[kPrecision] >= '5') {
    int i = kPrecision - 1;
    while (i >= 0 && result.digits[i] == '9') result.digits[i--] = '0';
    if (i >= 0) {
      ++result.digits[i];
    } else {
      result.digits.insert(result.digits.begin(), '1');
      result.digits.pop_back();
      ++result.exponent;
    }
  }
  while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
  return result;
}

void AppendFixed(std::string& text, const Decimal& d) {
  if (d.exponent < 0) {
    text.append("0.").append(static_cast<std::size_t>(-d.exponent - 1), '0').append(d.digits);
    return;
  }
  const auto integerDigits = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= integerDigits) {
    text.append(d.digits).append(integerDigits - d.digits.size(), '0');
    return;
  }
  text.append(d.digits, 0, integerDigits).append(".").append(d.digits, integerDigits);
}

void AppendScientific(std::string& text, const Decimal& d) {
  text += d.digits[0];
  if (d.digits.size() > 1) text.append(".").append(d.digits, 1);
  text.append("E").append(std::to_string(d.exponent));
}

}  // namespace

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  const Decimal d = RoundToPrecision(std::fabs(value));
  std::string text = value < 0 ? "-" : "";
  if (d.exponent > -5 && d.exponent < kPrecision)
    AppendFixed(text, d);
  else
    AppendScientific(text, d);
  return text;
}

std::string JsonNumberText(double value) {
  return std::isfinite(value) ? FloatToStr(value) : "null";
}

}  // namespace ovisto::rtl
