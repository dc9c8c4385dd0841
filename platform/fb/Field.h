#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/fb/DateTime.h"

namespace ovisto::fb {

namespace detail {
struct Column;
}

enum class ColumnType {
  SmallInt,
  Integer,
  BigInt,
  Numeric,  // SMALLINT/INTEGER/BIGINT storage with a negative scale: NUMERIC(p,s), DECIMAL(p,s)
  Float,
  Double,
  Date,
  Time,
  Timestamp,
  Char,
  VarChar,
  TextBlob,
  Blob,  // any other blob sub-type: bytes as they are
  Boolean,
  Other,
};

const char* ColumnTypeName(ColumnType type);

struct ColumnInfo {
  std::string name;       // the alias (the column name when there is none)
  std::string fieldName;  // the underlying column, empty for expressions
  std::string relation;   // its table, empty for expressions
  ColumnType type = ColumnType::Other;
  int scale = 0;   // 0, or negative for NUMERIC/DECIMAL
  int length = 0;  // bytes on the wire
  bool nullable = true;
};

// An exact decimal: value * 10^scale.
struct ScaledInt64 {
  std::int64_t value = 0;
  int scale = 0;
  friend bool operator==(const ScaledInt64&, const ScaledInt64&) = default;
};

// One column of the current row of a Statement. Valid until the next fetch or execute.
// The get...() getters return no value for NULL and throw DbError when the column's type cannot
// give that kind of value; the as...() getters turn NULL into "" or 0.
class Field {
 public:
  explicit Field(const detail::Column& column) : column_(&column) {}

  const ColumnInfo& Info() const;
  bool IsNull() const;

  std::optional<std::int32_t> GetInt32() const;       // integer columns without scale
  std::optional<std::int64_t> GetInt64() const;       // integer columns without scale
  std::optional<ScaledInt64> GetScaledInt64() const;  // integer and NUMERIC/DECIMAL columns
  std::optional<double> GetDouble() const;            // integer, NUMERIC/DECIMAL, FLOAT, DOUBLE
  std::optional<Date> GetDate() const;                // DATE and TIMESTAMP (its date)
  std::optional<Time> GetTime() const;                // TIME and TIMESTAMP (its time)
  std::optional<Timestamp> GetTimestamp() const;      // TIMESTAMP and DATE (at midnight)
  // CHAR (trailing blanks removed), VARCHAR, text blobs, in UTF-8; other blobs as bytes.
  std::optional<std::string> GetText() const;
  std::optional<bool> GetBool() const;

  // Any type as text: numbers as the server casts them (scaled ones exact, e.g. "12.50"),
  // dates as in FormatDate/FormatTime/FormatTimestamp, booleans "TRUE"/"FALSE".
  std::string AsString() const;
  double AsDouble() const;       // numeric columns
  std::int64_t AsInt64() const;  // numeric columns; a fraction is cut off toward zero

 private:
  [[noreturn]] void WrongType(const char* wanted) const;
  const detail::Column* column_;
};

}  // namespace ovisto::fb
