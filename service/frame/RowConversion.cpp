/*
 * Turns the current row of a database statement into answer values and call values. AnswerField
 * and RowValue are plain declarations built by the factory functions. ReadRow walks the fields in
 * order through ReadValue, which returns constants directly, runs computed functions, or converts
 * a column by its kind. FieldDateTime and StringValue serve both answer fields and row values. A
 * guarded field turns any std::exception into an absent key instead of a failed row.
 */
#include "service/frame/RowConversion.h"

#include <stdexcept>

#include "platform/fb/DateTime.h"
#include "platform/fb/DbError.h"
#include "platform/rtl/FloatToStr.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrToDateTime.h"

namespace ovisto {

AnswerField AnswerField::Guarded() const {
  AnswerField copy = *this;
  copy.guarded = true;
  return copy;
}

AnswerField AsString(std::string key, std::string column) {
  return {std::move(key), ValueKind::String, std::move(column)};
}
AnswerField AsFloat(std::string key, std::string column) {
  return {std::move(key), ValueKind::Float, std::move(column)};
}
AnswerField AsInteger(std::string key, std::string column) {
  return {std::move(key), ValueKind::Integer, std::move(column)};
}
AnswerField AsDateText(std::string key, std::string column, std::string pattern) {
  return {std::move(key), ValueKind::DateText, std::move(column), std::move(pattern)};
}
AnswerField Constant(std::string key, std::string text) {
  return {std::move(key), ValueKind::Constant, std::move(text)};
}
AnswerField FromRow(std::string key, std::vector<std::string> columns,
                    std::function<Answer(const fb::Statement& row, const Options& values)> compute,
                    std::vector<std::string> values) {
  // Computed fields keep source empty; their columns go to reads so ColumnsRead still lists them.
  AnswerField field{std::move(key), ValueKind::Computed};
  field.reads = std::move(columns);
  field.uses = std::move(values);
  field.compute = std::move(compute);
  return field;
}

// Emplacing into the optional replaces any filter set before, so only the last OnlyRowsWhere
// counts.
RowValue RowValue::OnlyRowsWhere(std::string filterColumn, std::int32_t value) const {
  RowValue copy = *this;
  copy.rowsWhere.emplace(std::move(filterColumn), value);
  return copy;
}

RowValue TextValue(std::string name, std::string column) {
  return {std::move(name), std::move(column), ValueKind::String};
}
RowValue IntegerValue(std::string name, std::string column) {
  return {std::move(name), std::move(column), ValueKind::Integer};
}
RowValue FloatValue(std::string name, std::string column) {
  return {std::move(name), std::move(column), ValueKind::Float};
}
RowValue DateValue(std::string name, std::string column) {
  return {std::move(name), std::move(column), ValueKind::DateText};
}

// The list follows field order and keeps repeats when two fields read the same column.
std::vector<std::string> ColumnsRead(const std::vector<AnswerField>& fields) {
  std::vector<std::string> columns;
  for (const auto& field : fields) {
    if (field.kind == ValueKind::Computed) {
      columns.insert(columns.end(), field.reads.begin(), field.reads.end());
    } else if (field.kind != ValueKind::Constant) {
      columns.push_back(field.source);
    }
  }
  return columns;
}

namespace {

std::string StringValue(const fb::Field& field) {
  // NULL gives an empty text; date and timestamp columns use the service's date-time text, time
  // columns the "tt" pattern, floating-point and numeric columns FloatToStr, everything else the
  // field's own text.
  if (field.IsNull()) return {};
  switch (field.Info().type) {
    case fb::ColumnType::Date:
    case fb::ColumnType::Timestamp:
      return rtl::DateTimeToStr(FieldDateTime(field), rtl::ServiceFormatSettings());
    case fb::ColumnType::Time:
      return rtl::FormatDateTime("tt", FieldDateTime(field), rtl::ServiceFormatSettings());
    case fb::ColumnType::Float:
    case fb::ColumnType::Double:
    case fb::ColumnType::Numeric: return rtl::FloatToStr(field.AsDouble());
    default: return field.AsString();
  }
}

Answer ColumnValue(const fb::Field& field, const AnswerField& spec) {
  switch (spec.kind) {
    case ValueKind::String: return StringValue(field);
    case ValueKind::Float: return field.IsNull() ? 0.0 : field.AsDouble();
    case ValueKind::Integer: return field.IsNull() ? std::int64_t{0} : field.AsInt64();
    // Only DateText reaches here, because ReadValue answers Constant and Computed before calling;
    // a NULL column becomes day 0 through FieldDateTime.
    default:
      return rtl::FormatDateTime(spec.pattern, FieldDateTime(field), rtl::ServiceFormatSettings());
  }
}

}  // namespace

OptionValue RowValue::Empty() const {
  switch (kind) {
    // Float is wrapped in Number so it is told apart from a moment, which OptionValue also holds
    // as a double.
    case ValueKind::Float: return Number{};
    case ValueKind::Integer: return std::int32_t{0};
    case ValueKind::DateText: return rtl::TDateTime{0};
    default: return std::string();
  }
}

// String row values read as StringValue does, so a NULL is an empty text and dates come back as
// text.
OptionValue RowValue::Read(const fb::Statement& row) const {
  const fb::Field field = row.Field(column);
  switch (kind) {
    case ValueKind::Float: return Number{field.IsNull() ? 0.0 : field.AsDouble()};
    case ValueKind::Integer:
      return field.IsNull() ? std::int32_t{0} : static_cast<std::int32_t>(field.AsInt64());
    case ValueKind::DateText: return FieldDateTime(field);
    default: return StringValue(field);
  }
}

rtl::TDateTime FieldDateTime(const fb::Field& field) {
  if (field.IsNull()) return 0;
  switch (field.Info().type) {
    case fb::ColumnType::Date:
    case fb::ColumnType::Timestamp: return fb::ToDateTime(*field.GetTimestamp());
    case fb::ColumnType::Time: {
      const auto time = *field.GetTime();
      return rtl::EncodeTime(time.hour, time.minute, time.second, time.fraction / 10);
    }
    case fb::ColumnType::Char:
    case fb::ColumnType::VarChar:
      return rtl::StrToDateTime(*field.GetText(), rtl::ServiceFormatSettings());
    default:
      // Integer, float and other columns that are neither date nor text cannot be read as a
      // moment.
      throw fb::DbError("read column " + field.Info().name + " as a date", "not a date column");
  }
}

std::optional<Answer> ReadValue(const fb::Statement& statement, const AnswerField& field,
                                const Options& values) {
  // Constant answers its fixed text from source without touching the row.
  if (field.kind == ValueKind::Constant) return field.source;
  // A guarded computed field catches only std::exception; anything else thrown still propagates
  // out of the row.
  if (field.kind == ValueKind::Computed) {
    if (!field.guarded) return field.compute(statement, values);
    try {
      return field.compute(statement, values);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  const fb::Field column = statement.Field(field.source);  // an unknown column always fails
  if (!field.guarded) return ColumnValue(column, field);
  try {
    return ColumnValue(column, field);
  } catch (const std::exception&) {
    return std::nullopt;  // a value that cannot be read leaves its key out of this row
  }
}

Answer ReadRow(const fb::Statement& statement, const std::vector<AnswerField>& fields,
               const Options& values) {
  Answer row = Answer::object();
  for (const auto& field : fields) {
    // An absent value leaves the key out instead of writing null, so guarded failures shrink the
    // row object.
    if (auto value = ReadValue(statement, field, values)) row[field.key] = std::move(*value);
  }
  return row;
}

}  // namespace ovisto
