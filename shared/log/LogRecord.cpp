/*
 * Builds one fixed-width log record by cleaning each field, joining them with commas, converting
 * the UTF-8 result to WIN1252 and padding or cutting it before the CR LF.
 */
#include "shared/log/LogRecord.h"

#include "platform/rtl/Codepage.h"

namespace ovisto {

namespace {

constexpr std::size_t kLogTextSize = kLogRecordSize - 2;

bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

std::string Clean(std::string_view field, bool commasToBlanks) {
  std::string cleaned(field);
  for (char& c : cleaned)
    if (IsControl(c) || (commasToBlanks && c == ',')) c = ' ';
  return cleaned;
}

}  // namespace

std::string FormatLogRecord(std::string_view timeText, LogLevel level, std::string_view user,
                            std::string_view origin, std::string_view text) {
  const std::string utf8 = Clean(timeText, false) + ", " + std::to_string(static_cast<int>(level)) +
                           ", " + Clean(user, false) + ", " + Clean(origin, false) + ", " +
                           Clean(text, true);
  std::string record = rtl::Utf8ToCp1252(utf8);
  // Sized after the conversion, so every record is exactly kLogRecordSize bytes: 498 of text and
  // the two of CR LF.
  record.resize(kLogTextSize, ' ');
  record += "\r\n";
  return record;
}

}  // namespace ovisto
