#pragma once
// Statement lines and keys that the sales statements over VIEW_DOCS_VENTA share: the period of a
// sale document by its closing or its opening date, the time of day of its closing, and an
// identifier that a branch binds as an integer.

#include <initializer_list>
#include <string>
#include <vector>

#include "service/frame/AnswerParts.h"
#include "service/frame/Options.h"
#include "service/frame/StatementText.h"

namespace ovisto {

// "TF": "FT" (the preset) bounds the period by the closing time stamp, any other text by the
// opening date; compared case-sensitively.
OptionKey ClosingOrOpeningKey();
// TF is "FT".
OptionTest ClosingDate();

// "HI", "HF": a time of day that replaces the time of FI (FF); no preset. A value that does not
// convert is logged ("Error convirtiendo hora inicial: ...") and narrows nothing.
OptionKey FirstHourKey();
OptionKey LastHourKey();

// The bounds of the period (FI, FF) on `alias`FECHACIERRE by its day when TF is "FT", otherwise
// on `alias`FECHA_APERTURA, also by its day, so that a document opened during the last day
// counts whether the ERP keeps the opening as a date or as a time stamp.
std::vector<StatementLine> PeriodLines(const std::string& alias = "");
// With TF "FT", the time of day of `alias`FECHACIERRE from HI and up to HF, on every day of the
// period, each line only when its key holds a time.
std::vector<StatementLine> ClosingTimeLines(const std::string& alias = "");

// The lines of several lists, in order.
std::vector<StatementLine> Lines(std::initializer_list<std::vector<StatementLine>> lists);
// Each line added only when `test` holds (besides its own condition).
std::vector<StatementLine> OnlyWhen(const OptionTest& test, std::vector<StatementLine> lines);

// A text key bound as an integer: IdIsAnInteger fails the call with the conversion's message
// (before any statement runs) when `when` holds and the text is no integer; the parameter then
// binds the integer (0 for a text that the check let through because its branch binds none).
AnswerPart IdIsAnInteger(std::string option, OptionTest when = {});
ParamSource IntegerFromText(std::string option);

}  // namespace ovisto
