/*
 * Formats a moment by walking the pattern once in DateTimeWriter. The value is decoded in the
 * constructor, so an invalid value raises before any output. Each run of one repeated character
 * goes to AppendToken, which writes a number, a separator, a nested settings format or the
 * character itself. The c, ddddd and t forms recurse into the formats of the settings, at most two
 * levels deep.
 */
#include "platform/rtl/FormatDateTime.h"

#include <cctype>
#include <string>

#include "platform/rtl/ConvertError.h"

namespace ovisto::rtl {
namespace {

class DateTimeWriter {
 public:
  DateTimeWriter(TDateTime value, const FormatSettings& settings)
      : parts_(DecodeDateTime(value)), settings_(settings) {}

  void Append(std::string_view pattern, int nesting) {
    if (nesting > 2) return;  // a format naming itself through c/ddddd/t must end
    char lastToken = ' ';
    std::size_t i = 0;
    while (i < pattern.size()) {
      const char start = pattern[i];
      // A run of one character forms one element: in "yyyy" count is 4, and in "hh:nn" the first
      // run has count 2.
      std::size_t count = 1;
      while (i + count < pattern.size() && pattern[i + count] == start) ++count;

      // An unclosed quote copies the rest of the pattern; i then passes the end and the loop
      // stops.
      if (start == '"' || start == '\'') {
        const std::size_t close = pattern.find(start, i + 1);
        const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
        out_.append(pattern.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      char token = static_cast<char>(std::toupper(static_cast<unsigned char>(start)));
      if (std::isalpha(static_cast<unsigned char>(start)) != 0) {
        // lastToken is kept across non-letters, so in "hh:mm" the mm follows H and gives minutes;
        // with a letter between them, as in "hh d mm", mm is the month again.
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      i += AppendToken(token, start, count, pattern.substr(i), nesting);
    }
  }

  std::string Take() { return std::move(out_); }

 private:
  // Writes one element starting at `rest`; returns how many characters it used.
  std::size_t AppendToken(char token, char start, std::size_t count, std::string_view rest,
                          int nesting) {
    switch (token) {
      case 'Y':
        // y and yy give the year modulo 100 in two digits (2024 gives 24); three or more letters
        // give at least four digits.
        if (count <= 2)
          Number(parts_.year % 100, 2);
        else
          Number(parts_.year, 4);
        return count;
      case 'M':
        if (count > 2) Unsupported(rest.substr(0, count));
        Number(parts_.month, count);
        return count;
      case 'D':
        if (count <= 2)
          Number(parts_.day, count);
        else if (count == 5)
          Append(settings_.shortDateFormat, nesting + 1);
        else
          Unsupported(rest.substr(0, count));
        return count;
      // Longer runs are consumed whole but still pad only to two digits, or to three for z.
      case 'H': Number(parts_.hour, count > 2 ? 2 : count); return count;
      case 'N': Number(parts_.minute, count > 2 ? 2 : count); return count;
      case 'S': Number(parts_.second, count > 2 ? 2 : count); return count;
      case 'Z': Number(parts_.millisecond, count > 3 ? 3 : count); return count;
      case 'C':
        Append(settings_.shortDateFormat, nesting + 1);
        if (parts_.hour != 0 || parts_.minute != 0 || parts_.second != 0 ||
            parts_.millisecond != 0) {
          out_ += ' ';
          Append(settings_.longTimeFormat, nesting + 1);
        }
        return count;
      case 'T':
        Append(count == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat, nesting + 1);
        return count;
      case 'A':
        // Only the AM/PM forms raise; any other a is copied as the character.
        if (StartsWithIgnoringCase(rest, "am/pm") || StartsWithIgnoringCase(rest, "a/p") ||
            StartsWithIgnoringCase(rest, "ampm")) {
          Unsupported(rest.substr(0, 5));
        }
        break;
      case 'E':
      case 'G': Unsupported(rest.substr(0, count));
      // '/' and ':' consume one character each, so a run such as "//" is handled one per loop
      // turn.
      case '/': out_ += settings_.dateSeparator; return 1;
      case ':': out_ += settings_.timeSeparator; return 1;
      default: break;
    }
    // Any other character is copied and only one is consumed, so a run of them passes here once
    // per character.
    out_ += start;
    return 1;
  }

  void Number(int value, std::size_t minDigits) {
    const std::string digits = std::to_string(value);
    if (digits.size() < minDigits) out_.append(minDigits - digits.size(), '0');
    out_ += digits;
  }

  static bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
  }

  [[noreturn]] static void Unsupported(std::string_view element) {
    throw EConvertError("Unsupported date and time format element '" + std::string(element) + "'");
  }

  DateTimeParts parts_;
  const FormatSettings& settings_;
  std::string out_;
};

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& settings) {
  DateTimeWriter writer(value, settings);
  writer.Append(pattern.empty() ? std::string_view("c") : pattern, 0);
  return writer.Take();
}

std::string DateTimeToStr(TDateTime value, const FormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}

}  // namespace ovisto::rtl
