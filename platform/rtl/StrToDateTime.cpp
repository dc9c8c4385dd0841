/*
 * Parses a date, a date with a time, or a bare time into TDateTime, using the separators and short
 * date order of the given FormatSettings. A small Scanner walks the text: TryStrToDateTime first
 * tries ScanDate, then ScanTime after a blank, and if either fails it rewinds to the start and
 * tries the whole text as a time. ScanDate and ScanTime only gather numbers; TryEncodeDate and
 * TryEncodeTime decide whether those numbers form a valid date or time.
 */
#include "platform/rtl/StrToDateTime.h"

#include <string>

#include "platform/rtl/ConvertError.h"

namespace ovisto::rtl {
namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  std::size_t Position() const { return pos_; }
  void Rewind(std::size_t pos) { pos_ = pos; }

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  // Up to four digits (the reading stops once the number reaches 1000).
  bool Number(int& value, int& digits) {
    SkipBlanks();
    const std::size_t begin = pos_;
    int n = 0;
    // The n < 1000 test ends a number after at most four digits, so "12345" reads as 1234 and
    // leaves "5" for the caller.
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && n < 1000) {
      n = n * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    digits = static_cast<int>(pos_ - begin);
    if (digits == 0) return false;
    value = n;
    return true;
  }

  bool Number(int& value) {
    int digits = 0;
    return Number(value, digits);
  }

  // Blanks and then `c`; nothing is used when `c` does not follow.
  bool Char(char c) {
    const std::size_t start = pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    pos_ = start;
    return false;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

int CurrentYear() {
  return DecodeDateTime(Now()).year;
}

bool ScanDate(Scanner& in, TDateTime& date, const FormatSettings& settings) {
  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l3 = 0, l2 = 0;
  if (!(in.Number(n1, l1) && in.Char(settings.dateSeparator) && in.Number(n2, l2))) return false;
  int year = 0, month = 0, day = 0, yearDigits = 0;
  const DateOrder order = ShortDateOrder(settings);
  if (in.Char(settings.dateSeparator)) {
    if (!in.Number(n3, l3)) return false;
    switch (order) {
      case DateOrder::DayMonthYear: day = n1, month = n2, year = n3, yearDigits = l3; break;
      case DateOrder::MonthDayYear: month = n1, day = n2, year = n3, yearDigits = l3; break;
      case DateOrder::YearMonthDay: year = n1, month = n2, day = n3, yearDigits = l1; break;
    }
    // A year written with one or two digits, such as "5" or "05", is expanded; a year with three
    // or four digits is taken as written.
    if (yearDigits <= 2) {
      year = ExpandTwoDigitYear(year, CurrentYear(), settings.twoDigitYearCenturyWindow);
    }
  } else {
    // With only two numbers, year-first order is read as day then month.
    year = CurrentYear();
    if (order == DateOrder::MonthDayYear)
      month = n1, day = n2;
    else
      day = n1, month = n2;
  }
  // A trailing separator, such as the last '.' of "25.12." when the separator is '.', is allowed
  // and skipped.
  in.Char(settings.dateSeparator);
  return TryEncodeDate(year, month, day, date);
}

bool ScanTime(Scanner& in, TDateTime& time, const FormatSettings& settings) {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  if (!in.Number(hour)) return false;
  if (in.Char(settings.timeSeparator)) {
    if (!in.Number(minute)) return false;
    if (in.Char(settings.timeSeparator)) {
      if (!in.Number(second)) return false;
      if (in.Char(settings.decimalSeparator) && !in.Number(millisecond)) return false;
    }
  }
  in.SkipBlanks();
  return TryEncodeTime(hour, minute, second, millisecond, time);
}

}  // namespace

int ExpandTwoDigitYear(int year, int currentYear, int window) {
  const int centuryBase = currentYear - window;
  year += centuryBase / 100 * 100;
  // Example: currentYear 2050 and window 30 give base 2020; year 10 becomes 2010, which is below
  // the base, so it becomes 2110, inside [2020, 2120). With window 0 the year stays in the current
  // century.
  if (window > 0 && year < centuryBase) year += 100;
  return year;
}

bool TryStrToDateTime(std::string_view text, TDateTime& result, const FormatSettings& settings) {
  Scanner in(text);
  TDateTime date = 0;
  TDateTime time = 0;
  if (ScanDate(in, date, settings)) {
    const std::size_t afterDate = in.Position();
    in.SkipBlanks();
    if (in.AtEnd()) {
      result = date;
      return true;
    }
    // The time must be set apart by a blank: "25-12-12345" is no date with hour 5.
    const bool blank = in.Position() > afterDate;
    if (blank && ScanTime(in, time, settings) && in.AtEnd()) {
      result = ReplaceTime(date, time);
      return true;
    }
  }
  // A bare time of day belongs to day 0.
  in.Rewind(0);
  if (ScanTime(in, time, settings) && in.AtEnd()) {
    result = time;
    return true;
  }
  return false;
}

TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings) {
  TDateTime result = 0;
  if (!TryStrToDateTime(text, result, settings)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
  }
  return result;
}

}  // namespace ovisto::rtl
