/*
 * Reads one column of a fetched row out of its raw buffer and converts it to the kind of value the
 * caller asks for. Each getter first checks the column's storage type (and scale), throwing
 * through WrongType when that kind cannot be given, then tests NULL, then copies the bytes out
 * with Read and decodes them. The date, time and timestamp getters call one another, so a
 * TIMESTAMP yields a date or a time and a DATE yields a timestamp at midnight. The As getters
 * reuse the Get getters and turn NULL into an empty string or zero.
 */
#include "platform/fb/Field.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/fb/DbError.h"
#include "platform/fb/detail/Column.h"
#include "platform/fb/detail/DateCodec.h"
#include "platform/fb/detail/Status.h"

namespace ovisto::fb {

namespace {

using detail::Column;

// Copies sizeof(T) bytes at offset with memcpy, so the column buffer need not be aligned for T.
template <typename T>
T Read(const Column& column, std::size_t offset = 0) {
  T value;
  std::memcpy(&value, column.data.get() + offset, sizeof value);
  return value;
}

bool IsIntegerStorage(const Column& column) {
  return column.sqlType == SQL_SHORT || column.sqlType == SQL_LONG || column.sqlType == SQL_INT64;
}

// Widens the stored integer to 64 bits; any other type is read as ISC_INT64, so callers check
// IsIntegerStorage first.
std::int64_t ReadInteger(const Column& column) {
  switch (column.sqlType) {
    case SQL_SHORT: return Read<ISC_SHORT>(column);
    case SQL_LONG: return Read<ISC_LONG>(column);
    default: return Read<ISC_INT64>(column);
  }
}

// Returns 1 for zero or a negative exponent because the loop then does not run, so scale 0 divides
// by 1.
std::int64_t PowerOfTen(int exponent) {
  std::int64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

// Prints the unscaled digits, left-pads them with zeros so one digit stays before the point, then
// inserts the point: value -5 at scale -2 gives "5", padded to "005", then "0.05" and "-0.05";
// 1250 at scale -2 gives "12.50".
std::string FormatScaled(const ScaledInt64& number) {
  const int digits = -number.scale;
  // Work on the magnitude as unsigned so that INT64_MIN does not overflow.
  const bool negative = number.value < 0;
  const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(number.value)
                                  : static_cast<std::uint64_t>(number.value);
  std::string text = std::to_string(magnitude);
  if (digits > 0) {
    if (text.size() <= static_cast<std::size_t>(digits))
      text.insert(0, static_cast<std::size_t>(digits) - text.size() + 1, '0');
    text.insert(text.size() - static_cast<std::size_t>(digits), 1, '.');
  }
  return negative ? "-" + text : text;
}

template <typename T>
std::string FormatFloating(T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A text of only blanks becomes empty: find_last_not_of gives npos and everything is erased.
std::string RightTrimmed(std::string text) {
  const auto end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

const char* ColumnTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::SmallInt: return "SMALLINT";
    case ColumnType::Integer: return "INTEGER";
    case ColumnType::BigInt: return "BIGINT";
    case ColumnType::Numeric: return "NUMERIC";
    case ColumnType::Float: return "FLOAT";
    case ColumnType::Double: return "DOUBLE PRECISION";
    case ColumnType::Date: return "DATE";
    case ColumnType::Time: return "TIME";
    case ColumnType::Timestamp: return "TIMESTAMP";
    case ColumnType::Char: return "CHAR";
    case ColumnType::VarChar: return "VARCHAR";
    case ColumnType::TextBlob: return "BLOB SUB_TYPE TEXT";
    case ColumnType::Blob: return "BLOB";
    case ColumnType::Boolean: return "BOOLEAN";
    case ColumnType::Other: break;
  }
  return "unsupported type";
}

const ColumnInfo& Field::Info() const {
  return column_->info;
}

bool Field::IsNull() const {
  return column_->IsNull();
}

// Every type mismatch ends here with a DbError naming the column, its type and the kind asked for;
// it never returns.
void Field::WrongType(const char* wanted) const {
  throw DbError(detail::Quoted("read column", column_->info.name),
                std::string("a ") + ColumnTypeName(column_->info.type) +
                    " column cannot be read as " + wanted);
}

std::optional<std::int64_t> Field::GetInt64() const {
  // A scaled column is refused so that NUMERIC 12.50 is never handed out as 1250; the type check
  // comes before the NULL test, so a wrong type throws even for NULL.
  if (!IsIntegerStorage(*column_) || column_->sqlScale != 0) WrongType("an integer");
  if (IsNull()) return std::nullopt;
  return ReadInteger(*column_);
}

std::optional<std::int32_t> Field::GetInt32() const {
  const auto value = GetInt64();
  if (!value) return std::nullopt;
  if (*value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    throw DbError(detail::Quoted("read column", column_->info.name),
                  "the value " + std::to_string(*value) + " does not fit a 32-bit integer");
  }
  return static_cast<std::int32_t>(*value);
}

std::optional<ScaledInt64> Field::GetScaledInt64() const {
  if (!IsIntegerStorage(*column_)) WrongType("an exact number");
  if (IsNull()) return std::nullopt;
  return ScaledInt64{ReadInteger(*column_), column_->sqlScale};
}

// FLOAT and DOUBLE are read as stored; integer storage is divided by 10^-scale, e.g. stored 1250
// at scale -2 gives 12.5.
std::optional<double> Field::GetDouble() const {
  const auto& column = *column_;
  if (column.sqlType == SQL_FLOAT)
    return IsNull() ? std::nullopt : std::optional<double>(Read<float>(column));
  if (column.sqlType == SQL_DOUBLE || column.sqlType == SQL_D_FLOAT) {
    return IsNull() ? std::nullopt : std::optional<double>(Read<double>(column));
  }
  if (!IsIntegerStorage(column)) WrongType("a number");
  if (IsNull()) return std::nullopt;
  // Dividing by the exact power of ten rounds once, so NUMERIC 0.3 gives the double 0.3;
  // multiplying by 10^scale (itself inexact) would give 0.30000000000000004.
  return static_cast<double>(ReadInteger(column)) /
         static_cast<double>(PowerOfTen(-column.sqlScale));
}

std::optional<Date> Field::GetDate() const {
  // A TIMESTAMP is decoded whole and only its date kept; GetTimestamp does the type and NULL
  // checks and calls back here only for DATE columns, so the two never loop.
  if (column_->sqlType == SQL_TIMESTAMP) {
    const auto stamp = GetTimestamp();
    return stamp ? std::optional<Date>(stamp->date) : std::nullopt;
  }
  if (column_->sqlType != SQL_TYPE_DATE) WrongType("a date");
  if (IsNull()) return std::nullopt;
  return detail::DecodeDate(Read<ISC_DATE>(*column_));
}

std::optional<Time> Field::GetTime() const {
  if (column_->sqlType == SQL_TIMESTAMP) {
    const auto stamp = GetTimestamp();
    return stamp ? std::optional<Time>(stamp->time) : std::nullopt;
  }
  if (column_->sqlType != SQL_TYPE_TIME) WrongType("a time");
  if (IsNull()) return std::nullopt;
  return detail::DecodeTime(Read<ISC_TIME>(*column_));
}

std::optional<Timestamp> Field::GetTimestamp() const {
  if (column_->sqlType == SQL_TYPE_DATE) {
    const auto date = GetDate();
    return date ? std::optional<Timestamp>(Timestamp{*date, Time{}}) : std::nullopt;
  }
  if (column_->sqlType != SQL_TIMESTAMP) WrongType("a timestamp");
  if (IsNull()) return std::nullopt;
  return detail::DecodeTimestamp(Read<ISC_TIMESTAMP>(*column_));
}

std::optional<std::string> Field::GetText() const {
  const auto& column = *column_;
  // Octets carry no character set, so they skip the UTF-8 conversion, and a CHAR of octets keeps
  // its trailing blanks.
  const bool octets = column.TextCharsetId() == detail::kOctetsCharsetId;
  switch (column.sqlType) {
    case SQL_TEXT: {
      if (IsNull()) return std::nullopt;
      // CHAR data is padded to its full declared length, so the blanks are trimmed before
      // conversion.
      std::string bytes(column.data.get(), static_cast<std::size_t>(column.sqlLength));
      return octets ? bytes : detail::ToUtf8(column.charset, RightTrimmed(std::move(bytes)));
    }
    case SQL_VARYING: {
      if (IsNull()) return std::nullopt;
      // VARCHAR data starts with a two-byte length, followed by that many bytes.
      const auto length = static_cast<std::size_t>(Read<ISC_USHORT>(column));
      std::string_view bytes(column.data.get() + sizeof(ISC_USHORT), length);
      return octets ? std::string(bytes) : detail::ToUtf8(column.charset, bytes);
    }
    case SQL_BLOB:
      if (IsNull()) return std::nullopt;
      // The blob contents are already in blobBytes; only the text sub-type is converted, other
      // sub-types come back as raw bytes.
      if (column.sqlSubType == isc_blob_text)
        return detail::ToUtf8(column.charset, column.blobBytes);
      return column.blobBytes;
    default: WrongType("text");
  }
}

std::optional<bool> Field::GetBool() const {
  if (column_->sqlType != SQL_BOOLEAN) WrongType("a boolean");
  if (IsNull()) return std::nullopt;
  return Read<FB_BOOLEAN>(*column_) != FB_FALSE;
}

std::string Field::AsString() const {
  // NULL gives "" before the type is looked at, so even an unsupported column reads as "" when it
  // is NULL.
  if (IsNull()) return {};
  const auto& column = *column_;
  switch (column.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    // NULL has already returned, so each Get call below holds a value and is dereferenced
    // directly.
    case SQL_INT64: return FormatScaled(*GetScaledInt64());
    case SQL_FLOAT: return FormatFloating(Read<float>(column));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FormatFloating(Read<double>(column));
    case SQL_TYPE_DATE: return detail::FormatDate(*GetDate());
    case SQL_TYPE_TIME: return detail::FormatTime(*GetTime());
    case SQL_TIMESTAMP: return detail::FormatTimestamp(*GetTimestamp());
    case SQL_BOOLEAN: return *GetBool() ? "TRUE" : "FALSE";
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: return *GetText();
    default: WrongType("text");
  }
}

double Field::AsDouble() const {
  return GetDouble().value_or(0.0);
}

std::int64_t Field::AsInt64() const {
  const auto& column = *column_;
  // Integer storage is divided as integers with no detour through double, e.g. NUMERIC -12.34
  // stored as -1234 at scale -2 gives -1234 / 100 = -12.
  if (IsIntegerStorage(column)) {
    if (IsNull()) return 0;
    return ReadInteger(column) / PowerOfTen(-column.sqlScale);  // integer division cuts toward zero
  }
  const auto value = GetDouble();
  if (!value) return 0;
  const double cut = std::trunc(*value);
  // The negated test also rejects NaN, for which every comparison is false; the bounds are the
  // 64-bit integer range as doubles, with the upper bound excluded because that value itself does
  // not fit.
  if (!(cut >= -9.2233720368547758e18 && cut < 9.2233720368547758e18)) {
    throw DbError(detail::Quoted("read column", column.info.name),
                  "the value " + FormatFloating(*value) + " does not fit a 64-bit integer");
  }
  return static_cast<std::int64_t>(cut);
}

}  // namespace ovisto::fb
