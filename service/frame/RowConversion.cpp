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

namespace {

std::string StringValue(const fb::Field& field) {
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

Answer FieldValue(const fb::Field& field, const AnswerField& spec) {
  switch (spec.kind) {
    case ValueKind::String: return StringValue(field);
    case ValueKind::Float: return field.IsNull() ? 0.0 : field.AsDouble();
    case ValueKind::Integer: return field.IsNull() ? std::int64_t{0} : field.AsInt64();
    case ValueKind::DateText:
      return rtl::FormatDateTime(spec.pattern, FieldDateTime(field), rtl::ServiceFormatSettings());
    case ValueKind::Constant: break;
  }
  return spec.source;
}

}  // namespace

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
      throw fb::DbError("read column " + field.Info().name + " as a date", "not a date column");
  }
}

Answer ReadRow(const fb::Statement& statement, const std::vector<AnswerField>& fields) {
  Answer row = Answer::object();
  for (const auto& spec : fields) {
    if (spec.kind == ValueKind::Constant) {
      row[spec.key] = spec.source;
      continue;
    }
    const fb::Field field = statement.Field(spec.source);  // an unknown column always fails
    if (!spec.guarded) {
      row[spec.key] = FieldValue(field, spec);
      continue;
    }
    try {
      row[spec.key] = FieldValue(field, spec);
    } catch (const std::exception&) {
      // a value that cannot be read as a date leaves its key out of this row
    }
  }
  return row;
}

}  // namespace ovisto
