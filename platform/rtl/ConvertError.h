#pragma once

#include <stdexcept>
#include <string>

namespace ovisto::rtl {

// A text or number that cannot be converted. what() is the message callers show or log
// unchanged, e.g. "'abc' is not a valid integer value".
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ovisto::rtl
