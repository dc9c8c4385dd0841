#include "platform/dsrest/JsonWriter.h"

#include <cstdint>
#include <string_view>

#include "platform/rtl/FloatToStr.h"

namespace ovisto::dsrest {

namespace {

void AppendHex4(std::string& out, std::uint32_t unit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

void AppendCodePoint(std::string& out, std::uint32_t cp) {
  if (cp < 0x10000) {
    AppendHex4(out, cp);
    return;
  }
  cp -= 0x10000;
  AppendHex4(out, 0xD800 + (cp >> 10));
  AppendHex4(out, 0xDC00 + (cp & 0x3FF));
}

// Length of the well-formed UTF-8 sequence at `i` and its code point; 0 when malformed
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  // C0 and C1 could only start overlong forms, and 0x80–0xBF and F5–FF cannot lead; all of them
  // fall to the malformed case.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is malformed.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms are caught by `lowest`: E0 80 80 decodes to 0, below 0x800.
  if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20)
            AppendHex4(out, c);
          else
            out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t length = DecodeUtf8(text, i, cp);
    if (length == 0) {
      AppendHex4(out, 0xFFFD);
      ++i;
    } else {
      AppendCodePoint(out, cp);
      i += length;
    }
  }
  out += '"';
}

template <class Json>
void AppendValue(std::string& out, const Json& value) {
  using nlohmann::detail::value_t;
  switch (value.type()) {
    case value_t::object: {
      out += '{';
      bool first = true;
      // Keys come in the value's own order: insertion order for ordered_json, sorted order for
      // json.
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        AppendString(out, it.key());
        out += ':';
        AppendValue(out, it.value());
      }
      out += '}';
      break;
    }
    case value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        AppendValue(out, element);
      }
      out += ']';
      break;
    }
    case value_t::string: AppendString(out, value.template get_ref<const std::string&>()); break;
    case value_t::boolean: out += value.template get<bool>() ? "true" : "false"; break;
    case value_t::number_integer: out += std::to_string(value.template get<std::int64_t>()); break;
    case value_t::number_unsigned:
      out += std::to_string(value.template get<std::uint64_t>());
      break;
    case value_t::number_float: out += rtl::JsonNumberText(value.template get<double>()); break;
    case value_t::null:
    case value_t::binary:
    case value_t::discarded:
    // Null, binary and discarded values are all written as null.
    default: out += "null"; break;
  }
}

template <class Json>
std::string Write(const Json& value) {
  std::string out;
  AppendValue(out, value);
  return out;
}

}  // namespace

std::string WriteJson(const nlohmann::ordered_json& value) {
  return Write(value);
}

std::string WriteJson(const nlohmann::json& value) {
  return Write(value);
}

}  // namespace ovisto::dsrest
