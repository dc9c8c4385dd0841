#include "service/frame/TimeOfDayKeys.h"

#include "platform/fb/DateTime.h"
#include "platform/rtl/DateTime.h"

namespace ovisto {
namespace {

// Before the first day a date-and-time text can name, so no request value is ever equal to it.
constexpr rtl::TDateTime kNoMoment = rtl::kMinDateTime - 1;

}  // namespace

OptionKey TimeOfDayKey(std::string name) {
  return {std::move(name), OptionKind::DateTime, [] { return OptionValue(kNoMoment); }, {}, {}};
}

OptionTest TimeOfDayGiven(std::string name) {
  return {{name},
          [name](const Options& o) { return o.Date(name) != kNoMoment; },
          {{name, rtl::EncodeDate(2024, 3, 1) + rtl::EncodeTime(8, 0, 0)}}};
}

ParamSource DayAtTimeOf(std::string dayOption, std::string timeOption) {
  return {{dayOption, timeOption}, [dayOption, timeOption](const Options& o) -> ParamValue {
            return fb::ToTimestamp(rtl::ReplaceTime(o.Date(dayOption), o.Date(timeOption)));
          }};
}

}  // namespace ovisto
