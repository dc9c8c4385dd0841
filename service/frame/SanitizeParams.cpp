/*
 * Cleans request text in three steps: decode UTF-8 keeping only well-formed code points, decompose
 * to normalisation form D, then walk the code points keeping some classes, blanking six characters
 * and dropping the rest, before encoding back to UTF-8.
 */
#include "service/frame/SanitizeParams.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace ovisto {
namespace {

bool IsKeptWhiteSpace(UChar32 c) {
  // The ASCII blank and tab through carriage return; other spaces, such as a no-break space, are
  // separators and fall outside IsKeptClass too.
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

bool IsKeptClass(UChar32 c) {
  // Combining marks, non-decimal numbers, separators, controls and format characters are absent
  // from this list, so decomposed accents vanish.
  switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL: return true;
    default: return false;
  }
}

bool IsBlankedOut(UChar32 c) {
  return c == '\'' || c == '/' || c == '\\' || c == '=' || c == '*' || c == '%';
}

// Well-formed code points of `utf8`; malformed sequences are skipped.
icu::UnicodeString DecodeDroppingMalformed(std::string_view utf8) {
  icu::UnicodeString text;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    // U8_NEXT advances past a malformed sequence and gives a negative c, which is not appended.
    U8_NEXT(bytes, i, length, c);
    if (c >= 0) text.append(c);
  }
  return text;
}

// ICU makes its normaliser on first use; taking it once here, under the guard of a static, orders
// that first use before every request thread's (ICU's own guard is invisible to ThreadSanitizer).
const icu::Normalizer2* NfdNormalizer() {
  static const icu::Normalizer2* const normalizer = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? nfd : nullptr;
  }();
  return normalizer;
}

}  // namespace

std::string SanitizeParams(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString source = DecodeDroppingMalformed(utf8);
  icu::UnicodeString decomposed;
  if (const icu::Normalizer2* nfd = NfdNormalizer()) nfd->normalize(source, decomposed, status);
  // Without a normaliser, on failure, or when normalising gave nothing, the plain decoded text is
  // used.
  if (decomposed.isEmpty() || U_FAILURE(status)) decomposed = source;

  icu::UnicodeString kept;
  for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 c = decomposed.char32At(i);
    // Tested before the classes, since all six are punctuation or symbols that would otherwise be
    // kept; "a=b" becomes "a b".
    if (IsBlankedOut(c)) {
      kept.append(static_cast<UChar32>(' '));
    } else if (IsKeptWhiteSpace(c) || IsKeptClass(c)) {
      kept.append(c);
    }
  }
  std::string result;
  kept.toUTF8String(result);
  return result;
}

}  // namespace ovisto
