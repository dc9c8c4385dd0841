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
  const std::vector<std::string>& ParameterNames() const;
  bool HasParameter(std::string_view name) const;
  void SetNull(std::string_view name);
  void SetInt32(std::string_view name, std::int32_t value);
  void SetInt64(std::string_view name, std::int64_t value);
  void SetDouble(std::string_view name, double value);
  void SetText(std::string_view name, std::string_view utf8);
  void SetDate(std::string_view name, const Date& value);
  void SetTime(std::string_view name, const Time& value);
  void SetTimestamp(std::string_view name, const Timestamp& value);
  void SetBool(std::string_view name, bool value);
  void ClearParameters();  // every parameter back to NULL

  // Runs the statement; a SELECT opens its cursor (closing one still open).
  void Execute();
  // Next row of a SELECT; for EXECUTE PROCEDURE and ... RETURNING, their one row once.
  // False when there are no more rows (the cursor is then closed).
  bool Fetch();
  void Close();  // closes an open cursor
  // Rows inserted, updated or deleted by the last execution.
  std::uint64_t RowsAffected() const;
  bool IsSelect() const;

  // Columns of the result.
  std::size_t ColumnCount() const;
  const ColumnInfo& Column(std::size_t index) const;
  // Index of the first column whose name (alias) matches without regard to case.
  std::optional<std::size_t> FindColumn(std::string_view name) const;
  fb::Field Field(std::size_t index) const;
  fb::Field Field(std::string_view name) const;  // throws DbError for an unknown name
  fb::Field operator[](std::size_t index) const { return Field(index); }
  fb::Field operator[](std::string_view name) const { return Field(name); }

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ovisto::fb
