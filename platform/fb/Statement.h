#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fb/DateTime.h"
#include "platform/fb/Field.h"

namespace ovisto::fb {

class Transaction;

// A prepared statement with named parameters (:NAME). A name may occur several times and then
// takes one value; names match without regard to case; a parameter never set is NULL; values
// stay set across executions. Text values are UTF-8 and reach the server in the connection's
// character set; so does the SQL text itself.
//
// It runs on the transaction it was prepared on, which must outlive it. Methods throw DbError.
class Statement {
 public:
  Statement(Transaction& transaction, std::string_view sql);
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters, in order of first use, upper case.
  const std::vector<std::string>& parameterNames() const;
  bool hasParameter(std::string_view name) const;
  void setNull(std::string_view name);
  void setInt32(std::string_view name, std::int32_t value);
  void setInt64(std::string_view name, std::int64_t value);
  void setDouble(std::string_view name, double value);
  void setText(std::string_view name, std::string_view utf8);
  void setDate(std::string_view name, const Date& value);
  void setTime(std::string_view name, const Time& value);
  void setTimestamp(std::string_view name, const Timestamp& value);
  void setBool(std::string_view name, bool value);
  void clearParameters();  // every parameter back to NULL

  // Runs the statement; a SELECT opens its cursor (closing one still open).
  void execute();
  // Next row of a SELECT; for EXECUTE PROCEDURE and ... RETURNING, their one row once.
  // False when there are no more rows (the cursor is then closed).
  bool fetch();
  void close();  // closes an open cursor
  // Rows inserted, updated or deleted by the last execution.
  std::uint64_t rowsAffected() const;
  bool isSelect() const;

  // Columns of the result.
  std::size_t columnCount() const;
  const ColumnInfo& column(std::size_t index) const;
  // Index of the first column whose name (alias) matches without regard to case.
  std::optional<std::size_t> findColumn(std::string_view name) const;
  Field field(std::size_t index) const;
  Field field(std::string_view name) const;  // throws DbError for an unknown name
  Field operator[](std::size_t index) const { return field(index); }
  Field operator[](std::string_view name) const { return field(name); }

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ovisto::fb
