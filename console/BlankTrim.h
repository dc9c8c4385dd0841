#pragma once

#include <string_view>

namespace ovisto::console {

// `text` without its leading and trailing blanks and control characters (every byte up to and
// including ' '), as the log records and the outside services' answers are read. A view into
// `text`.
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace ovisto::console
