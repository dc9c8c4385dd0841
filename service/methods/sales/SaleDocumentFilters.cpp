/*
 * Supplies the building blocks that sale-document methods combine: option keys and tests for the
 * closing/opening choice and for the hour bounds, statement lines that bound a period by date and
 * by closing time, and helpers that merge line lists, guard them, check an ID and read text as an
 * integer.
 */
#include "service/methods/sales/SaleDocumentFilters.h"

#include "platform/rtl/IntConvert.h"
#include "service/frame/CheckPart.h"
#include "service/frame/TimeOfDayKeys.h"
#include "service/methods/common/OptionKeys.h"

namespace ovisto {

OptionKey ClosingOrOpeningKey() {
  return TextKey("TF", "FT");
}

OptionTest ClosingDate() {
  return TextIs("TF", "FT");
}

OptionKey FirstHourKey() {
  return TimeOfDayKey("HI").ReportedWhenInvalid("Error convirtiendo hora inicial: ");
}

OptionKey LastHourKey() {
  return TimeOfDayKey("HF").ReportedWhenInvalid("Error convirtiendo hora final: ");
}

// alias includes its trailing dot, e.g. "DV." gives DV.FECHACIERRE; an empty alias uses the bare
// columns. TF picks which pair of lines enters.
std::vector<StatementLine> PeriodLines(const std::string& alias) {
  const std::string closing = alias + "FECHACIERRE";
  const std::string opening = alias + "FECHA_APERTURA";
  return {
      FromFirstDay("AND ( CAST(" + closing + " AS DATE) >= :FECHA_DESDE ) ").When(ClosingDate()),
      UpToLastDay("AND ( CAST(" + closing + " AS DATE) <= :FECHA_HASTA ) ").When(ClosingDate()),
      FromFirstDay("AND ( " + opening + " >= :FECHA_DESDE ) ").When(Not(ClosingDate())),
      UpToLastDay("AND ( CAST(" + opening + " AS DATE) <= :FECHA_HASTA ) ")
          .When(Not(ClosingDate())),
  };
}

// Applies the hour bounds only with the closing date and only for a given hour. Each bound pairs
// the day FI or FF with the hour HI or HF.
std::vector<StatementLine> ClosingTimeLines(const std::string& alias) {
  const std::string closing = alias + "FECHACIERRE";
  return {
      Line("AND ( CAST(" + closing + " AS TIME) >= CAST(:HORA_DESDE AS TIME) ) ")
          .When(ClosingDate())
          .When(TimeOfDayGiven("HI"))
          .Bind("HORA_DESDE", DayAtTimeOf("FI", "HI")),
      Line("AND ( CAST(" + closing + " AS TIME) <= CAST(:HORA_HASTA AS TIME) ) ")
          .When(ClosingDate())
          .When(TimeOfDayGiven("HF"))
          .Bind("HORA_HASTA", DayAtTimeOf("FF", "HF")),
  };
}

std::vector<StatementLine> Lines(std::initializer_list<std::vector<StatementLine>> lists) {
  std::vector<StatementLine> lines;
  for (const auto& list : lists) lines.insert(lines.end(), list.begin(), list.end());
  return lines;
}

// Adds test to every line, on top of any test the line already has.
std::vector<StatementLine> OnlyWhen(const OptionTest& test, std::vector<StatementLine> lines) {
  for (auto& line : lines) line = line.When(test);
  return lines;
}

// StrToInt runs only for its failure, and its result is dropped. An empty test makes the check
// unconditional, and the option joins the test's uses.
AnswerPart IdIsAnInteger(std::string option, OptionTest when) {
  std::vector<std::string> uses = when.uses;
  uses.push_back(option);
  return Check(std::move(uses), [option, when](const Options& values) {
    if (!when || when(values)) rtl::StrToInt(values.Text(option));
  });
}

// Text that is not an integer yields 0 instead of failing.
ParamSource IntegerFromText(std::string option) {
  return {{option},
          [option](const Options& o) -> ParamValue { return rtl::StrToIntDef(o.Text(option), 0); }};
}

}  // namespace ovisto
