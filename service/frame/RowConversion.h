#pragma once

#include <string>
#include <vector>

#include "platform/fb/Statement.h"
#include "platform/rtl/DateTime.h"
#include "service/frame/Answer.h"

namespace ovisto {

enum class ValueKind {
  String,    // text; NULL -> ""; dates in the short date form, then the time unless midnight
  Float,     // JSON number written as FloatToStr does; NULL -> 0
  Integer,   // JSON integer; NULL -> 0
  DateText,  // date and time by the field's pattern with '-' between day, month and year;
             // NULL -> day 0 (30-12-1899 00:00:00)
  Constant,  // the field's fixed text
};

inline constexpr const char* kDateTextPattern = "dd/mm/yyyy hh:nn:ss";

// One key of an answer row and where its value comes from.
struct AnswerField {
  std::string key;
  ValueKind kind = ValueKind::String;
  std::string source;  // the column, or the constant text
  std::string pattern = kDateTextPattern;
  bool guarded = false;  // a DateText value that cannot be read as a date leaves the key out

  AnswerField Guarded() const;
};

AnswerField AsString(std::string key, std::string column);
AnswerField AsFloat(std::string key, std::string column);
AnswerField AsInteger(std::string key, std::string column);
AnswerField AsDateText(std::string key, std::string column, std::string pattern = kDateTextPattern);
AnswerField Constant(std::string key, std::string text);

// A column as a moment: DATE/TIMESTAMP/TIME columns as they are, text read under the service
// settings, NULL as day 0; throws for anything else.
rtl::TDateTime FieldDateTime(const fb::Field& field);

// The object of the current row, keys in the order of `fields`.
Answer ReadRow(const fb::Statement& statement, const std::vector<AnswerField>& fields);

}  // namespace ovisto
