/*
 * Checks IsUnreachableDatabase against database errors that carry lists of status codes. Certain
 * codes, alone or in pairs, mark the database as unreachable. A refused connection, a wrong
 * password, a file that is not a database, or no code at all does not. An exception that is not a
 * database error never counts.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "console/ConnectionRows.h"
#include "platform/fb/DbError.h"

namespace ovisto::console {
namespace {

TEST(UnreachableDatabaseTest, JudgedByTheStatusCodes) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> codes;
    bool unreachable;
  };
  const Case cases[] = {
      {"file cannot be opened", {335544344, 335544734}, true},
      {"host not found", {335544721, 335544704}, true},
      {"host unknown", {335544721, 335544706}, true},
      {"unsupported on-disk structure", {335544379}, true},
      {"server refuses the connection", {335544721, 335544722}, false},
      {"wrong administrator password", {335544472}, false},
      {"file is no database", {335544323}, false},
      {"no code", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The context and text are the same in every case, so only the code list decides the answer.
    EXPECT_EQ(IsUnreachableDatabase(fb::DbError("attach \"x\"", "text", c.codes)), c.unreachable);
  }
  EXPECT_FALSE(
      IsUnreachableDatabase(std::runtime_error("el sistema no puede encontrar el archivo")))
      << "only the database's own codes count";
}

}  // namespace
}  // namespace ovisto::console
