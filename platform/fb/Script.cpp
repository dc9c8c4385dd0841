#include "platform/fb/Script.h"

#include "platform/fb/DbError.h"
#include "platform/fb/Transaction.h"
#include "platform/fb/detail/RawStatement.h"
#include "platform/fb/detail/ScriptSplitter.h"
#include "platform/fb/detail/Status.h"

namespace ovisto::fb {

namespace {

std::string Describe(const detail::ScriptStatement& statement) {
  return detail::Quoted("script statement " + std::to_string(statement.ordinal) + " (line " +
                            std::to_string(statement.line) + ")",
                        detail::FirstLine(statement.text));
}

void Run(Transaction& transaction, const detail::ScriptStatement& statement) {
  using Kind = detail::ScriptStatement::Kind;
  switch (statement.kind) {
    case Kind::Sql:
      // Like isql's AUTODDL: the server only sees new metadata once it is committed, so later
      // statements of the script could not use a table or procedure made before.
      if (detail::ExecuteRaw(*transaction.Handle(), statement.text) == isc_info_sql_stmt_ddl) {
        transaction.CommitRetaining();
      }
      break;
    case Kind::Commit:
      transaction.Commit();
      transaction.Start();
      break;
    case Kind::Rollback:
      transaction.Rollback();
      transaction.Start();
      break;
  }
}

}  // namespace

void ExecuteScript(Transaction& transaction, std::string_view script) {
  for (const auto& statement : detail::SplitScript(script)) {
    try {
      Run(transaction, statement);
    } catch (const DbError& error) {
      throw error.WithContext(Describe(statement));
    }
  }
}

void RunScript(Database& database, std::string_view script) {
  Transaction transaction(database);
  ExecuteScript(transaction, script);
  transaction.Commit();
}

}  // namespace ovisto::fb
