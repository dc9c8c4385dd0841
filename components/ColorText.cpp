/*
 * Turns colour text into a TColor and a TColor into a QColor. Text is matched first against the
 * table of named colours, then read as a number.
 */
#include "components/ColorText.h"

#include <cstdint>

#include "platform/rtl/IntConvert.h"

namespace ovisto::components {

namespace {

struct NamedColor {
  const char* name;
  TColor color;
};

// The named colours of the platform's colour property (system colours as their usual face).
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},      {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},       {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},        {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},      {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},     {"clBtnFace", 0xF0F0F0},    {"clWindow", 0xFFFFFF},
    {"clWindowText", 0x000000}, {"clHighlight", 0xD77800},  {"clHighlightText", 0xFFFFFF},
    {"clBtnShadow", 0xA0A0A0},  {"clInfoBk", 0xE1FFFF},
};

}  // namespace

bool TryStringToColor(const QString& text, TColor& color) {
  for (const NamedColor& named : kNamedColors) {
    // Names are compared case-insensitively before any number is tried, so a known name never
    // reaches TryStrToInt.
    if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
      color = named.color;
      return true;
    }
  }
  std::int32_t value = 0;
  if (!rtl::TryStrToInt(text.toStdString(), value)) return false;
  // Only the low three bytes are kept, so a value with a high byte set loses it. For example,
  // "$0000FF" stays 0x0000FF, which ToQColor draws as red.
  color = static_cast<TColor>(value) & 0xFFFFFF;
  return true;
}

QColor ToQColor(TColor color) {
  // Red comes from the low byte, green from the next and blue from the third.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                static_cast<int>(color >> 16 & 0xFF));
}

}  // namespace ovisto::components
