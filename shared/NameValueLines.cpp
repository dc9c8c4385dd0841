/*
 * Looks up a value by case-insensitive name in a list of name=value lines.
 */
#include "shared/NameValueLines.h"

#include "platform/rtl/AsciiCase.h"

namespace ovisto {
std::string ValueOf(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    // Only the first '=' splits, so "a=b=c" yields "b=c"; lines without '=' are skipped.
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos &&
        rtl::EqualsIgnoringAsciiCase(std::string_view(line).substr(0, equals), name)) {
      return line.substr(equals + 1);
    }
  }
  return {};
}

}  // namespace ovisto
