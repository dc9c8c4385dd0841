#pragma once
// Figures of a dashboard: the values of the first row of a statement as keys of the answer
// object itself, not as a list of rows.
//
//   FirstRowKeys(Select({...}).Dump("query_1.sql"),
//                {AsFloat("ITV", "IMP_TICK"), AsInteger("NTV", "NUM_TICK")}).OrWithoutRow("0")
//
// A value built once and shared read-only by every call, like every part (AnswerParts.h).

#include <optional>
#include <string>
#include <vector>

#include "service/frame/AnswerParts.h"

namespace ovisto {

class FirstRowKeysPart : public AnswerPartBase {
 public:
  FirstRowKeysPart(Query query, std::vector<AnswerField> fields);

  // Without a row every key is added with this fixed text (otherwise none is added).
  FirstRowKeysPart OrWithoutRow(std::string text) const;

  // Adds the fields of the first row to `target` (a guarded field that fails is left out); the
  // other rows are never read.
  void Run(CallScope& call, Answer& target) const override;
  void Describe(PartDescription& description) const override;

 private:
  Query query_;
  std::vector<AnswerField> fields_;
  std::optional<std::string> withoutRow_;
};

FirstRowKeysPart FirstRowKeys(Query query, std::vector<AnswerField> fields);

}  // namespace ovisto
