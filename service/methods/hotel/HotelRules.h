#pragma once
// What the hotel statistics methods share: their log texts, the first and last day of a period,
// the days of a period taken from DIV_DIA_INTERVALO, the holder's name trimmed, and the grouping
// words that choose a whole statement.
//
// Everything here builds declarations once, when the service starts; nothing holds state.

#include <string>
#include <utility>
#include <vector>

#include "service/frame/DataMethod.h"

namespace ovisto::hotel {

// A hotel method: "<name> " in the success record, its failures through WriteLog (login as user,
// the description as origin).
DataMethod HotelMethod(const std::string& name);

// "FI", required: the first day of the period; preset 01-01-2020.
OptionKey FirstDayOfPeriodKey();

// The reservations whose stay overlaps the period: departure after the first day, arrival on or
// before the last; each line only when its date is not day 0.
StatementLine DepartsAfterFirstDay();
StatementLine ArrivesByLastDay();

// The day of a date value, time dropped; day 0 binds NULL (the statement then finds no day).
ParamSource DayUnlessZero(std::string option);

// A line that reads the days of the period from DIV_DIA_INTERVALO (:FECHA_DESDE, :FECHA_HASTA),
// bound from FI and FF by `day` (DayOf or DayUnlessZero).
StatementLine PeriodDaysLine(std::string text, ParamSource (*day)(std::string));

// The lines of several pieces of a statement, in order.
std::vector<StatementLine> Joined(std::vector<std::vector<StatementLine>> pieces);

// Text with blanks and control characters removed at both ends.
AnswerField AsTrimmedText(std::string key, std::string column);

// Statements chosen whole by the exact word of the key "GR": the rows of the statement of that
// word under "DATA". Any other word fails the call before any statement runs, with the list of
// the words.
struct StatementOfWord {
  std::string word;
  AnswerParts parts;
};
AnswerParts ChosenByGrouping(std::vector<StatementOfWord> statements);

}  // namespace ovisto::hotel
