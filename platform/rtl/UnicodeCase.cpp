/*
 * Compares two UTF-8 texts for equality under case folding, using the ASCII comparison when both
 * are plain ASCII and otherwise converting both to ICU strings and comparing them with default
 * case folding.
 */
#include "platform/rtl/UnicodeCase.h"

#include <algorithm>

#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/rtl/AsciiCase.h"

namespace ovisto::rtl {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

icu::UnicodeString FromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

bool EqualsIgnoringUnicodeCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    return EqualsIgnoringAsciiCase(a, b);
  }
  return FromUtf8(a).caseCompare(FromUtf8(b), U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace ovisto::rtl
