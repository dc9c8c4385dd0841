#pragma once

#include <string>
#include <string_view>

namespace ovisto::fb::detail {

// Builds a database or transaction parameter block: a version byte followed by items.
class ParameterBlock {
 public:
  explicit ParameterBlock(char version) { bytes_.push_back(version); }

  ParameterBlock& Flag(char item);
  // item, one length byte, the text (up to 255 bytes)
  ParameterBlock& String(char item, std::string_view value);
  // item, length 4, little-endian integer
  ParameterBlock& Integer(char item, int value);

  const char* Data() const { return bytes_.data(); }
  short Size() const { return static_cast<short>(bytes_.size()); }

 private:
  std::string bytes_;
};

}  // namespace ovisto::fb::detail
