/*
 * Query declarations change only by copy: Dump, Paged and Counted each return a modified copy and
 * leave the shared original as it was, while Text and Uses hand the lines and the paging flag on
 * to the statement-text functions.
 */
#include "service/frame/Query.h"

#include <utility>

namespace ovisto {

Query Query::Dump(std::string fileName) const {
  Query copy = *this;
  copy.dumpFile = std::move(fileName);
  return copy;
}

Query Query::Paged() const {
  Query copy = *this;
  copy.paged = true;
  return copy;
}

Query Query::Counted() const {
  Query copy = *this;
  // Counting needs paging, since CountStatementText replaces the paging line.
  copy.paged = true;
  copy.counted = true;
  return copy;
}

StatementText Query::Text(const Options& values) const {
  return BuildStatementText(lines, values, paged ? PagingLine(values) : std::nullopt);
}

std::vector<std::string> Query::Uses() const {
  std::vector<std::string> uses;
  for (const auto& line : lines) {
    const auto lineUses = line.Uses();
    uses.insert(uses.end(), lineUses.begin(), lineUses.end());
  }
  if (paged) {
    uses.emplace_back("CT");
  }
  return uses;
}

Query Select(std::vector<StatementLine> lines) {
  Query query;
  query.lines = std::move(lines);
  return query;
}

}  // namespace ovisto
