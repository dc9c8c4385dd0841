#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fb/Statement.h"
#include "platform/rtl/DateTime.h"
#include "service/frame/Answer.h"
#include "service/frame/Options.h"

namespace ovisto {

enum class ValueKind {
  String,    // text; NULL -> ""; dates in the short date form, then the time unless midnight
  Float,     // JSON number written as FloatToStr does; NULL -> 0
  Integer,   // JSON integer; NULL -> 0
  DateText,  // date and time by the field's pattern with '-' between day, month and year;
             // NULL -> day 0 (30-12-1899 00:00:00)
  Constant,  // the field's fixed text
  Computed,  // made by the field's function from the row and the call's values
};

inline constexpr const char* kDateTextPattern = "dd/mm/yyyy hh:nn:ss";

// One key of an answer row and where its value comes from.
struct AnswerField {
  std::string key;
  ValueKind kind = ValueKind::String;
  std::string source;  // the column, or the constant text
  std::string pattern = kDateTextPattern;
  bool guarded = false;  // a value that cannot be read or written leaves the key out
  // Computed only: the columns it reads, the call values it reads, and the function.
  std::vector<std::string> reads;
  std::vector<std::string> uses;
  std::function<Answer(const fb::Statement& row, const Options& values)> compute;

  AnswerField Guarded() const;
};

AnswerField AsString(std::string key, std::string column);
AnswerField AsFloat(std::string key, std::string column);
AnswerField AsInteger(std::string key, std::string column);
AnswerField AsDateText(std::string key, std::string column, std::string pattern = kDateTextPattern);
AnswerField Constant(std::string key, std::string text);
// A value made from several columns or call values (an object, a joined text...).
AnswerField FromRow(std::string key, std::vector<std::string> columns,
                    std::function<Answer(const fb::Statement& row, const Options& values)> compute,
                    std::vector<std::string> values = {});

// A value one statement reads for the statements and keys after it: a call value named `name`,
// set from `column` of a row. Texts as the String kind reads them, numbers NULL as 0, dates NULL
// as day 0. Before any row sets it, it holds that same empty value.
struct RowValue {
  std::string name;
  std::string column;
  ValueKind kind = ValueKind::String;  // String, Float, Integer or DateText
  // Summed values: only rows whose integer `column` equals `value` count.
  std::optional<std::pair<std::string, std::int32_t>> rowsWhere;

  RowValue OnlyRowsWhere(std::string filterColumn, std::int32_t value) const;
  OptionValue Empty() const;
  OptionValue Read(const fb::Statement& row) const;
};
RowValue TextValue(std::string name, std::string column);
RowValue IntegerValue(std::string name, std::string column);
RowValue FloatValue(std::string name, std::string column);
RowValue DateValue(std::string name, std::string column);

// Every column a row conversion reads (Constant reads none).
std::vector<std::string> ColumnsRead(const std::vector<AnswerField>& fields);

// A column as a moment: DATE/TIMESTAMP/TIME columns as they are, text read under the service
// settings, NULL as day 0; throws for anything else.
rtl::TDateTime FieldDateTime(const fb::Field& field);

// The object of the current row, keys in the order of `fields`.
Answer ReadRow(const fb::Statement& statement, const std::vector<AnswerField>& fields,
               const Options& values = {});
// One value of the current row, as the field converts it (a guarded field that fails: nothing).
std::optional<Answer> ReadValue(const fb::Statement& statement, const AnswerField& field,
                                const Options& values = {});

}  // namespace ovisto
