#include "service/methods/common/OptionKeys.h"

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

}  // namespace ovisto
