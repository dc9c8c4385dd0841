/*
 * Turns texts into integers and local date-times, looks up name=value lines, and reads the current
 * local time. Each parser works on a string_view that small helpers trim and then consume from the
 * front. Every failure throws std::invalid_argument quoting the input as it was given, before
 * trimming.
 */
#include "shared/TextConversion.h"

#include <charconv>
#include <ctime>
#include <stdexcept>

namespace ovisto {
namespace {

// Drops every byte at or below the space from both ends, which covers tab, newline and other
// controls. After the unsigned cast, UTF-8 bytes are above 0x7F, so they stay.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Folds only ASCII A-Z, so "Ñ" and "ñ" differ. Texts of different byte length never match.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Reads 1..maxDigits decimal digits at the front of text and removes them.
bool TakeNumber(std::string_view& text, int maxDigits, int& value) {
  std::size_t digits = 0;
  // Stops at maxDigits even when more digits follow. For "123/1/2024" with a limit of 2, it takes
  // 12 and leaves "3/…", which then fails where a separator is expected.
  while (digits < text.size() && digits < static_cast<std::size_t>(maxDigits) &&
         text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  if (digits == 0) return false;
  // At most four digits reach from_chars here, so the value fits an int and the result needs no
  // check.
  std::from_chars(text.data(), text.data() + digits, value);
  text.remove_prefix(digits);
  return true;
}

// `allowed` lists every byte that may come next; `taken`, when given, receives the byte that
// matched.
bool TakeChar(std::string_view& text, std::string_view allowed, char* taken = nullptr) {
  if (text.empty() || allowed.find(text.front()) == std::string_view::npos) return false;
  if (taken != nullptr) *taken = text.front();
  text.remove_prefix(1);
  return true;
}

[[noreturn]] void NotADate(std::string_view text) {
  throw std::invalid_argument("'" + std::string(text) + "' is not a valid date and time");
}

}  // namespace

TFecha FechaActual() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Uses the process time zone; the fields are rebuilt into local_seconds, so the result carries
  // no zone.
  localtime_r(&now, &local);
  using namespace std::chrono;
  const local_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  return day + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

std::int32_t ParseInteger(std::string_view text) {
  const std::string_view digits = Trimmed(text);
  std::string_view number = digits;
  // Only '+' is removed by hand, because from_chars takes a leading '-' but not '+'. For example,
  // " +42 " gives 42, and "42x" fails because end stops before 'x'.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The empty test catches a blank text or a lone "+". A value out of range, such as 3000000000,
  // fails through error.
  if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

TFecha ParseFecha(std::string_view text) {
  using namespace std::chrono;
  std::string_view rest = Trimmed(text);
  int day = 0, month = 0, yearNumber = 0, hour = 0, minute = 0, second = 0;
  char separator = 0;
  // The second separator must equal the first: "5-3-2024" passes, while "5-3/2024" fails.
  if (!TakeNumber(rest, 2, day) || !TakeChar(rest, "/-.", &separator) ||
      !TakeNumber(rest, 2, month) || !TakeChar(rest, std::string_view(&separator, 1)) ||
      !TakeNumber(rest, 4, yearNumber)) {
    NotADate(text);
  }
  // Anything after the year must be a time. A date alone keeps hour, minute and second at 0.
  if (!rest.empty()) {
    if (!TakeChar(rest, " ") || !TakeNumber(rest, 2, hour) || !TakeChar(rest, ":") ||
        !TakeNumber(rest, 2, minute)) {
      NotADate(text);
    }
    if (!rest.empty() && (!TakeChar(rest, ":") || !TakeNumber(rest, 2, second))) NotADate(text);
    if (!rest.empty()) NotADate(text);
  }
  const year_month_day date{year{yearNumber}, std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // Calendar checks come after scanning: "31/02/2024" scans but fails ok(), as do month 0 and day
  // 0. The hour may have one digit, as in "1/1/2024 7:05".
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) NotADate(text);
  return local_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

std::string ValueOf(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    const std::size_t equals = line.find('=');
    // Splits at the first '=', so a value may contain '='. The name is not trimmed, so "Port = 5"
    // is not found for "Port".
    if (equals != std::string::npos && EqualIgnoringCase(std::string_view(line).substr(0, equals), name)) {
      return line.substr(equals + 1);
    }
  }
  return {};
}

}  // namespace ovisto
