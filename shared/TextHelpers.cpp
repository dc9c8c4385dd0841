/*
 * Changes the case of UTF-8 texts and pads them on the left. Capitalize converts through ICU
 * UnicodeString and works one code point at a time. PadLeft measures lengths by counting bytes
 * that are not UTF-8 continuation bytes.
 */
#include "shared/TextHelpers.h"

#include <cstddef>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ovisto {
namespace {

// Characters of a UTF-8 text (continuation bytes are not counted).
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char byte : text) {
    // Bytes of the form 10xxxxxx continue a character, so "ñandú" counts 5.
    if ((byte & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

std::string Capitalize(std::string_view text) {
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  icu::UnicodeString result;
  bool first = true;
  for (std::int32_t i = 0; i < source.length(); i = source.moveIndex32(i, 1)) {
    // Each code point is lowered first, so the first one becomes the upper case of its lower form.
    const UChar32 lower = u_tolower(source.char32At(i));
    result.append(first ? u_toupper(lower) : lower);
    first = false;
  }
  std::string out;
  result.toUTF8String(out);
  return out;
}

std::string PadLeft(std::string_view text, std::string_view fill, int width) {
  std::string result(text);
  if (fill.empty() || width <= 0) return result;
  const std::size_t target = static_cast<std::size_t>(width);
  const std::size_t fillLength = CharacterCount(fill);
  std::size_t length = CharacterCount(result);
  if (length >= target) return result;
  std::string prefix;
  // Example: text "7", fill "00", width 4. The length goes 1, 3, 5, giving "00007", one past the
  // width.
  while (length < target) {
    prefix += fill;
    length += fillLength;
  }
  return prefix + result;
}

}  // namespace ovisto
