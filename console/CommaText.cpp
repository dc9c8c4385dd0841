#include "console/CommaText.h"

namespace ovisto::console {
namespace {

constexpr char kQuote = '"';
constexpr char kDelimiter = ',';

bool IsBlank(char c) {
  return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

// The quoted item that begins at `at` (on its opening quote); `at` ends after the closing quote
// (or at the end when there is none).
std::string QuotedItem(std::string_view text, std::size_t& at) {
  std::string item;
  ++at;
  while (at < text.size()) {
    if (text[at] == kQuote) {
      if (at + 1 < text.size() && text[at + 1] == kQuote) {
        item.push_back(kQuote);
        at += 2;
        continue;
      }
      ++at;
      break;
    }
    item.push_back(text[at++]);
  }
  return item;
}

}  // namespace

std::vector<std::string> CommaTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < text.size() && IsBlank(text[at])) ++at;
  };
  skipBlanks();
  while (at < text.size() && text[at] != '\0') {
    if (text[at] == kQuote) {
      lines.push_back(QuotedItem(text, at));
    } else {
      const std::size_t start = at;
      while (at < text.size() && static_cast<unsigned char>(text[at]) > ' ' &&
             text[at] != kDelimiter) {
        ++at;
      }
      lines.emplace_back(text.substr(start, at - start));
    }
    skipBlanks();
    if (at < text.size() && text[at] == kDelimiter) {
      if (at + 1 == text.size()) lines.emplace_back();
      ++at;
      skipBlanks();
    }
  }
  return lines;
}

}  // namespace ovisto::console
