/*
 * Defines the shared option keys with their presets, and the lines that bind a period's days.
 * FromFirstDay and UpToLastDay add their line only when the date is set. WithinPeriod always adds
 * its line and binds NULL for a day 0 date through DayOrNullOf.
 */
#include "service/methods/common/OptionKeys.h"

#include "platform/fb/DateTime.h"

namespace ovisto {

OptionKey GroupingUnitKey() {
  return ExtractPartKey("GR", "DAY");
}
OptionKey PageSizeKey() {
  return IntegerKey("CT", 1);
}
OptionKey PageKey() {
  return IntegerKey("PG", 1);
}
OptionKey SortDirectionKey() {
  return SortKey("O", "DESC");
}
OptionKey FirstDayKey() {
  return DateKey("FI", "01-01-2020 00:00:00");
}
OptionKey LastDayKey() {
  return DateKey("FF", kNow);
}

StatementLine FromFirstDay(std::string line) {
  return Line(std::move(line)).When(DateSet("FI")).Bind("FECHA_DESDE", DayOf("FI"));
}

StatementLine UpToLastDay(std::string line) {
  return Line(std::move(line)).When(DateSet("FF")).Bind("FECHA_HASTA", DayOf("FF"));
}

ParamSource DayOrNullOf(std::string option) {
  return {{option}, [option](const Options& values) -> ParamValue {
            const rtl::TDateTime day = values.Date(option);
            // TDateTime 0 is day 0. An empty monostate binds NULL, and a comparison with NULL is
            // never true, so the row is dropped.
            if (day == 0) return std::monostate{};
            // Only the date part of the timestamp is bound, so the time of day never takes part in
            // the comparison.
            return fb::ToTimestamp(day).date;
          }};
}

StatementLine WithinPeriod(std::string line) {
  return Line(std::move(line))
      .Bind("FECHA_DESDE", DayOrNullOf("FI"))
      .Bind("FECHA_HASTA", DayOrNullOf("FF"));
}

}  // namespace ovisto
