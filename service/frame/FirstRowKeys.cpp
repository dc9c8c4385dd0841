/*
 * Runs its statement through the call, reads at most one row, and writes each field's value as a
 * key of the answer object. OrWithoutRow returns a modified copy, so a shared declaration is never
 * changed. Describe reports the query with the columns its fields read, the probes of its lines'
 * conditions and the names its fields use.
 */
#include "service/frame/FirstRowKeys.h"

#include <utility>

namespace ovisto {

FirstRowKeysPart::FirstRowKeysPart(Query query, std::vector<AnswerField> fields)
    : query_(std::move(query)), fields_(std::move(fields)) {}

FirstRowKeysPart FirstRowKeysPart::OrWithoutRow(std::string text) const {
  FirstRowKeysPart copy = *this;
  copy.withoutRow_ = std::move(text);
  return copy;
}

void FirstRowKeysPart::Run(CallScope& call, Answer& target) const {
  fb::Statement statement = call.Run(query_);
  if (statement.Fetch()) {
    for (const auto& field : fields_) {
      // A field for which ReadValue yields nothing is left out of the answer instead of being set
      // to null.
      if (auto value = ReadValue(statement, field, call.Values())) {
        target[field.key] = std::move(*value);
      }
    }
  } else if (withoutRow_) {
    // Every key gets the same text whatever its kind. For example, with OrWithoutRow("0") both a
    // float key and an integer key become the string "0".
    for (const auto& field : fields_) target[field.key] = *withoutRow_;
  }
}

void FirstRowKeysPart::Describe(PartDescription& description) const {
  description.queries.push_back({&query_, ColumnsRead(fields_)});
  for (const auto& line : query_.lines) {
    description.probes.insert(description.probes.end(), line.condition.probes.begin(),
                              line.condition.probes.end());
  }
  for (const auto& field : fields_) {
    description.uses.insert(description.uses.end(), field.uses.begin(), field.uses.end());
  }
}

FirstRowKeysPart FirstRowKeys(Query query, std::vector<AnswerField> fields) {
  return {std::move(query), std::move(fields)};
}

}  // namespace ovisto
