#pragma once
// One statement of a data method as declared: its lines, whether the frame pages and counts it,
// and the file its text is written to before it runs. A value, shared read-only by every call.

#include <optional>
#include <string>
#include <vector>

#include "service/frame/Options.h"
#include "service/frame/StatementText.h"

namespace ovisto {

struct Query {
  std::vector<StatementLine> lines;
  std::optional<std::string> dumpFile;  // a bare file name in the SQL dump folder
  bool paged = false;                   // the paging line from CT and PG after the first line
  bool counted = false;                 // the count query and "NI" when CT > 19 (needs paged)

  // Writes the statement, before it runs, to <dump folder>/<fileName> ("query_diario.sql").
  Query Dump(std::string fileName) const;
  Query Paged() const;
  Query Counted() const;  // paged and counted

  // The statement for the values of one call, with its paging line when it pages.
  StatementText Text(const Options& values) const;
  // Every name the query reads.
  std::vector<std::string> Uses() const;
};

// Select({Line("SELECT CAJA_, NOMBRE "), Line("FROM CAJA ")})
Query Select(std::vector<StatementLine> lines);

}  // namespace ovisto
