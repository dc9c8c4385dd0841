#pragma once

#include <string>

#include "service/frame/Options.h"
#include "service/frame/StatementText.h"

namespace ovisto {

// Option keys that many data methods read, with their presets and the messages that end a
// call when a required one is missing.

// "GR": the calendar unit of the groups, pasted into EXTRACT; one of the fixed units, preset DAY.
OptionKey GroupingUnitKey();
// "CT": the page size; preset 1.
OptionKey PageSizeKey();
// "PG": the page counted from 1; preset 1.
OptionKey PageKey();
// "O": the sort direction pasted after ORDER BY, ASC or DESC in any case; preset DESC.
OptionKey SortDirectionKey();
// "FI": the first day of the period; preset 01-01-2020.
OptionKey FirstDayKey();
// "FF": the last day of the period; preset the moment of the call.
OptionKey LastDayKey();

inline constexpr const char* kMissingGrouping = "Debe indicarse un tipo de agrupación";
inline constexpr const char* kMissingPageSize = "Debe indicarse la cantidad de datos a devolver";
inline constexpr const char* kMissingFirstDay = "Debe indicarse fecha inicial";

// The bounds of the period: the line is added when FI (or FF) is not day 0, and binds the day of
// it, time dropped, to FECHA_DESDE (or FECHA_HASTA).
StatementLine FromFirstDay(std::string line);
StatementLine UpToLastDay(std::string line);

// The day of a date value, time dropped; NULL for day 0 (30-12-1899), so that a statement whose
// bounds always stand still runs (and matches nothing) for a day 0 bound.
ParamSource DayOrNullOf(std::string option);
// A line that compares with both bounds of the period: :FECHA_DESDE the day of FI and
// :FECHA_HASTA the day of FF, each NULL for day 0.
StatementLine WithinPeriod(std::string line);

}  // namespace ovisto
