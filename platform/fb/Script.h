#pragma once

#include <string_view>

namespace ovisto::fb {

class Database;
class Transaction;

// Runs a script of DDL and DML statements in order, like isql: statements end with the
// terminator (";" at first) outside literals and comments, "SET TERM x ;" changes it,
// "COMMIT [WORK]" and "ROLLBACK [WORK]" end the transaction and start a new one. Statements run
// as they are (no :NAME parameters). Each DDL statement is committed as soon as it ran (with
// what ran before it), as isql does, so that the statements after it can use what it made. A
// failure throws DbError saying which statement failed (its ordinal, line and first line) with the
// server's text.

// On the caller's transaction, which stays open at the end (the caller commits or rolls back).
void ExecuteScript(Transaction& transaction, std::string_view script);

// On a transaction of its own, committed at the end; rolled back when a statement fails.
void RunScript(Database& database, std::string_view script);

}  // namespace ovisto::fb
