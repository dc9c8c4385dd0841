/*
 * Implements TVersion: construction from four numbers, deep copies of the owned update records,
 * ordering and equality, the dotted and comma texts, the packed integer form, and parsing of
 * dotted text. Copying clones each TActualizacion through CopyOf, so two versions never share a
 * record, while moves keep the default member-wise transfer. Comparison looks only at major,
 * minor, release and build, never at the updates or the program pointer.
 */
#include "shared/version/Version.h"

#include <charconv>
#include <cstdio>
#include <tuple>

#include "platform/rtl/ConvertError.h"
#include "platform/rtl/IntConvert.h"

namespace ovisto {
namespace {

// A negative value puts its '-' before the padding zeros (-5 at width 3 gives "-05"), and width 0
// pads nothing.
std::string ZeroPadded(std::int32_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*d", width, static_cast<int>(value));
  return text;
}

std::vector<std::unique_ptr<TActualizacion>> CopyOf(
    const std::vector<std::unique_ptr<TActualizacion>>& updates) {
  std::vector<std::unique_ptr<TActualizacion>> copy;
  copy.reserve(updates.size());
  for (const auto& update : updates) copy.push_back(std::make_unique<TActualizacion>(*update));
  return copy;
}

}  // namespace

TVersion::TVersion(std::int32_t majorNumber, std::int32_t minorNumber, std::int32_t releaseNumber,
                   std::int32_t buildNumber)
    : major{majorNumber}, minor{minorNumber}, release{releaseNumber}, build{buildNumber} {}

TVersion::TVersion(const TVersion& other)
    : major{other.major},
      minor{other.minor},
      release{other.release},
      build{other.build},
      actualizaciones{CopyOf(other.actualizaciones)} {}

// The records are copied before any member changes, so if a copy throws, this object keeps all its
// old values; programa keeps its own value.
TVersion& TVersion::operator=(const TVersion& other) {
  if (this == &other) return *this;
  auto updates = CopyOf(other.actualizaciones);
  major = other.major;
  minor = other.minor;
  release = other.release;
  build = other.build;
  actualizaciones = std::move(updates);
  return *this;
}

// Example: 22.0.0.1000 gives "22" "00" "00" "1000", that is 2200001000, which exceeds the 32-bit
// range, so from_chars reports out of range and the result is -1.
std::int32_t TVersion::ToNumber(std::int16_t buildWidth) const {
  const std::string key = ZeroPadded(major, 2) + ZeroPadded(minor, 2) + ZeroPadded(release, 2) +
                          ZeroPadded(build, buildWidth < 0 ? 0 : buildWidth);
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (error != std::errc() || end != key.data() + key.size()) return -1;
  return number;
}

std::strong_ordering operator<=>(const TVersion& left, const TVersion& right) {
  return std::tie(left.major, left.minor, left.release, left.build) <=>
         std::tie(right.major, right.minor, right.release, right.build);
}

// Equal exactly when all four numbers match, so versions that differ only in their updates compare
// equal.
bool operator==(const TVersion& left, const TVersion& right) {
  return (left <=> right) == 0;
}

std::string TVersion::ToString() const {
  return Joined('.');
}

std::string TVersion::ToCommaString() const {
  return Joined(',');
}

std::string TVersion::Joined(char separator) const {
  return std::to_string(major) + separator + std::to_string(minor) + separator +
         std::to_string(release) + separator + std::to_string(build);
}

// The first three parts are the text between dots and the fourth is everything after the third
// dot; each part's conversion, and any error for it, is left to rtl::StrToInt.
TVersion ParseDottedVersion(std::string_view text) {
  std::int32_t parts[4];
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const auto dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      throw rtl::EConvertError("'" + std::string(text) + "' is not a version of four numbers");
    }
    parts[i] = rtl::StrToInt(text.substr(start, dot - start));
    start = dot + 1;
  }
  parts[3] = rtl::StrToInt(text.substr(start));
  return TVersion(parts[0], parts[1], parts[2], parts[3]);
}

}  // namespace ovisto
