#pragma once
// Nesting limit for JSON that arrives from clients. The JSON library parses without
// recursion but writes and compares values recursively, so a body of a few hundred
// thousand '[' would exhaust the stack later on. Every text that comes from a client
// and may be parsed as JSON is checked here first: a plain scan, no recursion, no
// allocation, any thread.

#include <cstddef>
#include <string_view>

namespace ovisto::dsrest {

// Far deeper than any real request, shallow enough for every recursive walk.
inline constexpr std::size_t kMaxJsonDepth = 256;

// True when no '[' or '{' outside a JSON string opens more than `limit` levels.
// The text need not be valid JSON: brackets inside strings (with their escapes) are
// skipped, everything else counts.
bool JsonDepthWithin(std::string_view text, std::size_t limit = kMaxJsonDepth);

}  // namespace ovisto::dsrest
