#pragma once
// The request target of a REST call:
//   /datasnap/rest/<Class>/<Method>/<p1>/<p2>/...?<query>
// Each path segment after the method is one text parameter, percent-decoded; a
// trailing slash adds none; an empty segment inside the list is an empty text.
// The method name may be quoted ("Method", sent as %22Method%22).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovisto::dsrest {

inline constexpr std::string_view kRestPrefix = "/datasnap/rest/";

struct RestTarget {
  std::string className;
  std::string methodName;
  bool quotedMethod = false;
  std::vector<std::string> params;
  std::multimap<std::string, std::string> query;  // decoded names and values

  // The first value of any of the names, in the order given.
  std::optional<std::string> QueryValue(std::initializer_list<std::string_view> names) const;
};

// Null when the target is not a REST call (outside the prefix, or without class
// and method names).
std::optional<RestTarget> ParseRestTarget(std::string_view target);

}  // namespace ovisto::dsrest
