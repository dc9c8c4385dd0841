#pragma once

// Four-part version number (major.minor.release.build) with the update records found for it.

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/update/AvailableUpdate.h"

namespace ovisto {

class TPrograma;

class TVersion {
 public:
  explicit TVersion(std::int32_t major = 1, std::int32_t minor = 0, std::int32_t release = 0,
                    std::int32_t build = 0);

  // Copies the four numbers and a copy of every update record; the program reference is not
  // copied (it belongs to the updater's current check).
  TVersion(const TVersion& other);
  TVersion& operator=(const TVersion& other);
  TVersion(TVersion&&) noexcept = default;
  TVersion& operator=(TVersion&&) noexcept = default;
  ~TVersion() = default;

  // The four numbers written one after another, minor and release with at least two digits,
  // build with at least buildWidth digits (3.0.0.4 -> "03" "00" "00" "004" -> 30000004), read
  // as a 32-bit integer; -1 when that text is no valid 32-bit integer (a negative part after
  // the first, or a value above 2147483647). Script numbers of the system database use it.
  std::int32_t ToNumber(std::int16_t buildWidth = 3) const;

  // Versions order by major, then minor, release and build (2.0.0.0 is above 1.100.0.0).
  friend std::strong_ordering operator<=>(const TVersion& left, const TVersion& right);
  friend bool operator==(const TVersion& left, const TVersion& right);

  std::string ToString() const;       // 3.0.0.4
  std::string ToCommaString() const;  // 3,0,0,4

  std::int32_t major;
  std::int32_t minor;
  std::int32_t release;
  std::int32_t build;
  // Set and cleared by the updater while it looks for updates; never read or freed here.
  TPrograma* programa = nullptr;
  std::vector<std::unique_ptr<TActualizacion>> actualizaciones;

 private:
  std::string Joined(char separator) const;
};

// "major.minor.release.build" as written in version info; raises rtl::EConvertError when the
// text is not four integers joined by dots.
TVersion ParseDottedVersion(std::string_view text);

}  // namespace ovisto
