/*
 * Builds the pieces the hotel methods share: method shells with their logs, the required first-day
 * key, date-bound statement lines, a trimmed text field, and a part list that picks one statement
 * by the word in "GR". Period lines bind FECHA_DESDE from "FI" and FECHA_HASTA from "FF".
 * ChosenByGrouping adds a failing part guarded by the negation of every word, so a word outside
 * the list reaches that failure.
 */
#include "service/methods/hotel/HotelRules.h"

#include "platform/fb/DateTime.h"
#include "service/methods/common/OptionKeys.h"

namespace ovisto::hotel {

DataMethod HotelMethod(const std::string& name) {
  return DataMethod(name).SuccessLog(name + " ").ErrorLog(ErrorRecord::WriteLog);
}

OptionKey FirstDayOfPeriodKey() {
  return FirstDayKey().Required(kMissingFirstDay);
}

StatementLine DepartsAfterFirstDay() {
  return FromFirstDay("AND ( CAST(RH.FECHAOUT AS DATE) > :FECHA_DESDE ) ");
}

StatementLine ArrivesByLastDay() {
  return UpToLastDay("AND ( CAST(RH.FECHAIN AS DATE) <= :FECHA_HASTA ) ");
}

ParamSource DayUnlessZero(std::string option) {
  return {{option}, [option](const Options& o) -> ParamValue {
            if (o.Date(option) == 0) return std::monostate{};
            // Only the date part of the timestamp is bound, so a time of day in the option does
            // not shift the comparison.
            return fb::ToTimestamp(o.Date(option)).date;
          }};
}

StatementLine PeriodDaysLine(std::string text, ParamSource (*day)(std::string)) {
  // The text must carry both :FECHA_DESDE and :FECHA_HASTA. FI feeds the first and FF the second.
  return Line(std::move(text)).Bind("FECHA_DESDE", day("FI")).Bind("FECHA_HASTA", day("FF"));
}

std::vector<StatementLine> Joined(std::vector<std::vector<StatementLine>> pieces) {
  std::vector<StatementLine> lines;
  for (auto& piece : pieces) {
    // Lines are moved out of `pieces`, which is taken by value, so the caller's vectors stay as
    // they were.
    for (auto& line : piece) lines.push_back(std::move(line));
  }
  return lines;
}

namespace {

// Trim as the holder's name needs it: every byte up to the blank, control characters included.
// Bytes of UTF-8 sequences are all above it, so no character is cut.
std::string TrimControlAndBlanks(const std::string& text) {
  const auto kept = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  std::size_t first = 0;
  while (first < text.size() && !kept(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && !kept(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

AnswerField AsTrimmedText(std::string key, std::string column) {
  return FromRow(std::move(key), {column},
                 [column](const fb::Statement& row, const Options&) -> Answer {
                   return TrimControlAndBlanks(row.Field(column).AsString());
                 });
}

AnswerParts ChosenByGrouping(std::vector<StatementOfWord> statements) {
  AnswerParts parts;
  std::string words;
  OptionTest noneOfThem;
  for (auto& statement : statements) {
    words += (words.empty() ? "" : ", ") + statement.word;
    const OptionTest chosen = TextIs("GR", statement.word);
    // The first word gives Not(chosen) alone, and each later word adds another with AND. With PRO
    // and AUT, for example, the test reads not PRO and not AUT.
    noneOfThem = noneOfThem ? AllOf(noneOfThem, Not(chosen)) : Not(chosen);
    parts.push_back(When(chosen, std::move(statement.parts)));
  }
  parts.push_back(
      When(noneOfThem, {Fail("Valor no permitido en la clave \"GR\" (se admite: " + words + ")")}));
  return parts;
}

}  // namespace ovisto::hotel
