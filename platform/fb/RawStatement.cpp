/*
 * Runs one SQL statement with no parameters and no result columns, and reports the server's
 * statement type so the caller can tell DDL from other statements. When StatementHandle goes out
 * of scope, including when a Check throws, the handle is freed with DSQL_drop.
 */
#include "platform/fb/detail/RawStatement.h"

#include "platform/fb/detail/Status.h"

namespace ovisto::fb::detail {

StatementHandle::~StatementHandle() {
  Status ignored;
  // A destructor must not throw, so the status of the free is ignored.
  if (handle_ != 0) isc_dsql_free_statement(ignored.Get(), &handle_, DSQL_drop);
}

int StatementType(ISC_STATUS* status, isc_stmt_handle* statement) {
  const char items[] = {isc_info_sql_stmt_type};
  char buffer[16] = {};
  isc_dsql_sql_info(status, statement, sizeof items, items, sizeof buffer, buffer);
  // The reply is the item byte, a two-byte length, then a value of that length; any other first
  // byte gives 0.
  if (buffer[0] != isc_info_sql_stmt_type) return 0;
  const auto length =
      static_cast<short>(isc_portable_integer(reinterpret_cast<ISC_UCHAR*>(buffer + 1), 2));
  return static_cast<int>(isc_portable_integer(reinterpret_cast<ISC_UCHAR*>(buffer + 3), length));
}

int ExecuteRaw(TransactionHandle& transaction, std::string_view sql) {
  auto& database = *transaction.database;
  auto context = [&] { return Quoted("execute", FirstLine(sql)); };
  const auto serverSql = FromUtf8(database.charset, sql);
  StatementHandle statement;
  Status status;
  isc_dsql_allocate_statement(status.Get(), &database.handle, statement.Get());
  status.Check(context, database.charset);
  // Prepared in dialect 3 from the text already converted from UTF-8 to the connection's character
  // set.
  isc_dsql_prepare(status.Get(), &transaction.handle, statement.Get(), 0, serverSql.c_str(),
                   SQL_DIALECT_V6, nullptr);
  status.Check(context, database.charset);
  const int type = StatementType(status.Get(), statement.Get());
  status.Check(context, database.charset);
  isc_dsql_execute(status.Get(), &transaction.handle, statement.Get(), SQLDA_VERSION1, nullptr);
  status.Check(context, database.charset);
  return type;
}

}  // namespace ovisto::fb::detail
