/*
 * Builds the IntegerFromText part. Run reads the option's text from the call values, converts it
 * with rtl::StrToInt and stores the integer as a row value under another name. Describe declares
 * the option as read and the integer as set.
 */
#include "service/frame/ConvertedValues.h"

#include <utility>

#include "platform/rtl/IntConvert.h"

namespace ovisto {
namespace {

class IntegerFromTextPart : public AnswerPartBase {
 public:
  IntegerFromTextPart(std::string valueName, std::string option)
      : valueName_(std::move(valueName)), option_(std::move(option)) {}

  void Run(CallScope& call, Answer&) const override {
    Options& values = call.Values();
    // When the conversion throws, nothing is set and the value keeps the preset it had.
    values.Set(valueName_, OptionKind::RowValue, rtl::StrToInt(values.Text(option_)));
  }

  void Describe(PartDescription& description) const override {
    description.uses.push_back(option_);
    // Declaring it as a set value makes the frame preset it before any step runs.
    description.sets.push_back(RowValue{valueName_, {}, ValueKind::Integer});
  }

 private:
  std::string valueName_;
  std::string option_;
};

}  // namespace

AnswerPart IntegerFromText(std::string valueName, std::string option) {
  return IntegerFromTextPart(std::move(valueName), std::move(option));
}

}  // namespace ovisto
