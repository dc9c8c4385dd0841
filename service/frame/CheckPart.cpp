/*
 * Wraps a check function as a part that adds nothing to the answer: Run passes it the call's
 * values, and whatever it throws reaches the frame as the call's failure.
 */
#include "service/frame/CheckPart.h"

#include <utility>

namespace ovisto {
namespace {

class CheckPart : public AnswerPartBase {
 public:
  CheckPart(std::vector<std::string> uses, std::function<void(const Options&)> check)
      : uses_(std::move(uses)), check_(std::move(check)) {}

  void Run(CallScope& call, Answer&) const override { check_(call.Values()); }
  void Describe(PartDescription& description) const override {
    // Only the names given in uses are declared; what the check actually reads is not inspected.
    description.uses.insert(description.uses.end(), uses_.begin(), uses_.end());
  }

 private:
  std::vector<std::string> uses_;
  std::function<void(const Options&)> check_;
};

}  // namespace

AnswerPart Check(std::vector<std::string> uses, std::function<void(const Options& values)> check) {
  return CheckPart(std::move(uses), std::move(check));
}

}  // namespace ovisto
