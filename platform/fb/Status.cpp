/*
 * Turns a failed client status vector into a DbError carrying the interpreted message text, the
 * error codes and the SQL code. Also builds the short labels that name the failed action in error
 * messages.
 */
#include "platform/fb/detail/Status.h"

#include <cstdint>
#include <vector>

#include "platform/fb/DbError.h"

namespace ovisto::fb::detail {

namespace {

// Keeps each isc_arg_gds code. A cstring argument takes three slots (length and pointer); every
// other kind takes two. Stops at isc_arg_end or at the vector length.
std::vector<std::int64_t> CollectCodes(const ISC_STATUS* v) {
  std::vector<std::int64_t> codes;
  for (std::size_t i = 0; i < ISC_STATUS_LENGTH && v[i] != isc_arg_end;) {
    switch (v[i]) {
      case isc_arg_gds:
        codes.push_back(v[i + 1]);
        i += 2;
        break;
      case isc_arg_cstring: i += 3; break;
      default:  // strings, numbers, interpreted texts, SQL state, warnings: one value each
        i += 2;
        break;
    }
  }
  return codes;
}

// fb_interpret advances the cursor one message at a time; the messages are joined with "; ".
std::string Interpret(const ISC_STATUS* v) {
  std::string text;
  const ISC_STATUS* cursor = v;
  char line[1024];
  while (fb_interpret(line, sizeof line, &cursor) > 0) {
    if (!text.empty()) text += "; ";
    text += line;
  }
  return text;
}

}  // namespace

void Status::Reset() {
  for (auto& item : vector_) item = 0;
}

void Status::Raise(std::string context, Charset charset) const {
  std::string text = ToUtf8(charset, Interpret(vector_));
  throw DbError(std::move(context), std::move(text), CollectCodes(vector_),
                static_cast<int>(isc_sqlcode(vector_)));
}

// Skips leading whitespace and keeps the first line, cut to 100 characters plus "...".
// All-whitespace text gives an empty string.
std::string FirstLine(std::string_view text) {
  constexpr std::size_t kMaxLength = 100;
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  text.remove_prefix(begin);
  text = text.substr(0, text.find_first_of("\r\n"));
  if (text.size() > kMaxLength) return std::string(text.substr(0, kMaxLength)) + "...";
  return std::string(text);
}

std::string Quoted(std::string_view verb, std::string_view subject) {
  std::string result(verb);
  result += " \"";
  result += subject;
  result += '"';
  return result;
}

}  // namespace ovisto::fb::detail
