/*
 * Trims blanks and control bytes off both ends of a text, and answers a text column trimmed that
 * way.
 */
#include "service/methods/common/TrimmedText.h"

#include <utility>

namespace ovisto {

std::string TrimmedText(std::string_view text) {
  // The cast to unsigned char keeps bytes of 0x80 and above, which a signed char comparison would
  // drop as negative.
  const auto kept = [](char c) { return static_cast<unsigned char>(c) > 0x20; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && !kept(text[first])) ++first;
  while (last > first && !kept(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

AnswerField AsTrimmedString(std::string key, std::string column) {
  return FromRow(std::move(key), {column}, [column](const fb::Statement& row, const Options&) {
    return Answer(TrimmedText(row.Field(column).AsString()));
  });
}

}  // namespace ovisto
