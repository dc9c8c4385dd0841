/*
 * Appends connection parameter items to a byte string: a flag is one byte; a string is its item, a
 * one-byte length and the bytes; an integer is its item, the length 4 and four bytes.
 */
#include "platform/fb/detail/ParameterBlock.h"

#include <cstdint>

#include "platform/fb/DbError.h"

namespace ovisto::fb::detail {

ParameterBlock& ParameterBlock::Flag(char item) {
  bytes_.push_back(item);
  return *this;
}

ParameterBlock& ParameterBlock::String(char item, std::string_view value) {
  // 255 is the most that the single length byte can hold.
  if (value.size() > 255) {
    throw DbError("building connection parameters", "a value is longer than 255 bytes");
  }
  bytes_.push_back(item);
  bytes_.push_back(static_cast<char>(value.size()));
  bytes_.append(value);
  return *this;
}

ParameterBlock& ParameterBlock::Integer(char item, int value) {
  bytes_.push_back(item);
  bytes_.push_back(4);
  // Low byte first, two's complement for negatives, e.g. 300 gives 2C 01 00 00.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    bytes_.push_back(static_cast<char>((bits >> shift) & 0xFF));
  return *this;
}

}  // namespace ovisto::fb::detail
