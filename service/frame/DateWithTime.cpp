/*
 * Combines a date option with an optional time-of-day text into one call value, and supplies the
 * key and the test that tell whether the request held that time. TimeTextKey presets the time key
 * to kNotGiven. TimeTextGiven compares against that same sentinel, and so does
 * DateWithTimePart::Run before it parses, so all three depend on the one constant. Run reads the
 * date, replaces its time only when the text parses, and stores the moment under the value name.
 */
#include "service/frame/DateWithTime.h"

#include <exception>
#include <utility>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrToDateTime.h"

namespace ovisto {
namespace {

// No request text holds a control character: the cleaning removes them before parsing, and
// with the backslash it removes every JSON escape.
const std::string kNotGiven = "\x01";

class DateWithTimePart : public AnswerPartBase {
 public:
  DateWithTimePart(std::string value, std::string dateKey, std::string timeKey,
                   std::string failureText)
      : value_(std::move(value)),
        dateKey_(std::move(dateKey)),
        timeKey_(std::move(timeKey)),
        failureText_(std::move(failureText)) {}

  // A parse failure is only logged, and the moment keeps the date's own time, so the Set at the
  // end runs in every case and later parts always find the value.
  void Run(CallScope& call, Answer&) const override {
    Options& values = call.Values();
    rtl::TDateTime moment = values.Date(dateKey_);
    const std::string& time = values.Text(timeKey_);
    if (time != kNotGiven) {
      try {
        // The day comes from the date key and the time of day from the parsed text, so any date
        // part in the text is dropped.
        moment = rtl::ReplaceTime(moment, rtl::StrToDateTime(time, rtl::ServiceFormatSettings()));
      } catch (const std::exception& error) {
        call.LogSwallowedFailure(failureText_ + error.what());
      }
    }
    // The value is stored with kind RowValue, matching the DateText row value that Describe
    // declares.
    values.Set(value_, OptionKind::RowValue, moment);
  }

  // The method check reads these lists: both keys must be declared, and the value name must not
  // clash with an option key.
  void Describe(PartDescription& description) const override {
    description.uses.push_back(dateKey_);
    description.uses.push_back(timeKey_);
    description.sets.push_back(RowValue{value_, {}, ValueKind::DateText});
  }

 private:
  std::string value_;
  std::string dateKey_;
  std::string timeKey_;
  std::string failureText_;
};

}  // namespace

OptionKey TimeTextKey(std::string name) {
  return TextKey(std::move(name), kNotGiven);
}

OptionTest TimeTextGiven(std::string timeKey) {
  return {{timeKey},
          [timeKey](const Options& values) { return values.Text(timeKey) != kNotGiven; },
          {{timeKey, kNotGiven}, {timeKey, std::string("08:00:00")}}};
}

AnswerPart DateWithTimeOf(std::string value, std::string dateKey, std::string timeKey,
                          std::string failureText) {
  return DateWithTimePart(std::move(value), std::move(dateKey), std::move(timeKey),
                          std::move(failureText));
}

}  // namespace ovisto
