/*
 * Turns the connection character set name into an enum and a numeric id, and converts text between
 * that set and UTF-8. Only WIN1252 is recoded; UTF8 and NONE pass their bytes through unchanged.
 */
#include "platform/fb/detail/Charset.h"

#include "platform/fb/DbError.h"
#include "platform/fb/detail/Status.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/Codepage.h"

namespace ovisto::fb::detail {

Charset ParseCharset(std::string_view name) {
  // Matching ignores ASCII case, so "utf8" and "Utf8" both give Utf8; any other name, such as
  // "ISO8859_1", throws.
  const std::string upper = rtl::ToUpperAscii(name);
  if (upper == "WIN1252") return Charset::Win1252;
  if (upper == "UTF8") return Charset::Utf8;
  if (upper == "NONE") return Charset::None;
  throw DbError(Quoted("connection character set", name),
                "not supported (use WIN1252, UTF8 or NONE)");
}

short CharsetId(Charset charset) {
  switch (charset) {
    case Charset::Win1252: return 53;
    case Charset::Utf8: return 4;
    case Charset::None: break;
  }
  return 0;
}

std::string ToUtf8(Charset charset, std::string_view text) {
  if (charset == Charset::Win1252) return rtl::Cp1252ToUtf8(text);
  return std::string(text);
}

std::string FromUtf8(Charset charset, std::string_view text) {
  if (charset == Charset::Win1252) return rtl::Utf8ToCp1252(text);
  return std::string(text);
}

}  // namespace ovisto::fb::detail
