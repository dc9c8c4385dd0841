/*
 * Wraps a caller-supplied function as an answer part that computes one call value from others. Run
 * calls the function with the call's values and with a log that forwards to the call's
 * swallowed-failure record, checks the kind of the result, and stores it. Describe reports the
 * declared uses and the set value for the method check.
 */
#include "service/frame/DerivedValue.h"

#include <stdexcept>
#include <utility>

namespace ovisto {
namespace {

class DerivedPart : public AnswerPartBase {
 public:
  DerivedPart(RowValue value, std::vector<std::string> uses, DeriveFunction derive)
      : value_(std::move(value)), uses_(std::move(uses)), derive_(std::move(derive)) {}

  void Run(CallScope& call, Answer&) const override {
    const FailureLog log = [&call](const std::string& text) { call.LogSwallowedFailure(text); };
    OptionValue derived = derive_(call.Values(), log);
    // The result is compared with the variant alternative of the declared kind's empty value. For
    // example, an int32 returned for a Float value throws here instead of being stored under the
    // wrong kind.
    if (derived.index() != value_.Empty().index()) {
      throw std::logic_error("derived value " + value_.name + " is not of its declared kind");
    }
    call.Values().Set(value_.name, OptionKind::RowValue, std::move(derived));
  }

  void Describe(PartDescription& description) const override {
    description.uses.insert(description.uses.end(), uses_.begin(), uses_.end());
    description.sets.push_back(value_);
  }

 private:
  RowValue value_;
  std::vector<std::string> uses_;
  DeriveFunction derive_;
};

}  // namespace

AnswerPart Derived(std::string name, ValueKind kind, std::vector<std::string> uses,
                   DeriveFunction derive) {
  return DerivedPart(RowValue{std::move(name), {}, kind}, std::move(uses), std::move(derive));
}

}  // namespace ovisto
