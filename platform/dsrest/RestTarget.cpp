/*
 * Cuts a request target at its first '?', checks the fixed case-sensitive prefix, and splits the
 * rest of the path at '/' into class, method and parameter segments. Each segment is
 * percent-decoded with '+' left as it is. The query is decoded separately, with '+' as a space,
 * into a multimap that QueryValue searches by name.
 */
#include "platform/dsrest/RestTarget.h"

#include "platform/dsrest/RequestText.h"

namespace ovisto::dsrest {

namespace {

// Returns at least one part: "" gives [""], "a//b" gives a, "" and b, and "a/" ends with an empty
// part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::multimap<std::string, std::string> ParseQuery(std::string_view query) {
  std::multimap<std::string, std::string> values;
  if (query.empty()) return values;
  for (auto pair : Split(query, '&')) {
    // Empty pairs from "&&" or a trailing '&' are skipped; a name without '=', as in "flag", gets
    // an empty value.
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    auto name = PercentDecode(pair.substr(0, equals), true);
    auto value = equals == std::string_view::npos ? std::string()
                                                  : PercentDecode(pair.substr(equals + 1), true);
    values.emplace(std::move(name), std::move(value));
  }
  return values;
}

}  // namespace

std::optional<std::string> RestTarget::QueryValue(
    std::initializer_list<std::string_view> names) const {
  for (auto name : names) {
    // Names are tried in the order given and matched exactly, case included.
    if (auto found = query.find(std::string(name)); found != query.end()) return found->second;
  }
  return std::nullopt;
}

std::optional<RestTarget> ParseRestTarget(std::string_view target) {
  const auto questionMark = target.find('?');
  std::string_view path = target.substr(0, questionMark);
  if (!path.starts_with(kRestPrefix)) return std::nullopt;
  path.remove_prefix(kRestPrefix.size());

  auto segments = Split(path, '/');
  // Emptiness is checked on the raw segments; a method name that decodes and unquotes to nothing,
  // such as %22%22, is refused after.
  if (segments.size() < 2 || segments[0].empty() || segments[1].empty()) return std::nullopt;

  RestTarget rest;
  rest.className = PercentDecode(segments[0]);
  rest.methodName = PercentDecode(segments[1]);
  if (rest.methodName.size() >= 2 && rest.methodName.front() == '"' &&
      rest.methodName.back() == '"') {
    rest.methodName = rest.methodName.substr(1, rest.methodName.size() - 2);
    rest.quotedMethod = true;
  }
  if (rest.methodName.empty()) return std::nullopt;

  // "Method/" and "Method/a/b/" end with an empty segment that is no parameter.
  if (segments.size() > 2 && segments.back().empty()) segments.pop_back();
  for (std::size_t i = 2; i < segments.size(); ++i)
    rest.params.push_back(PercentDecode(segments[i]));

  if (questionMark != std::string_view::npos)
    rest.query = ParseQuery(target.substr(questionMark + 1));
  return rest;
}

}  // namespace ovisto::dsrest
