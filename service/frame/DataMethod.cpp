/*
 * Builder setters of DataMethod, each returning the method for chaining. Every setter that touches
 * the statement, its row fields or the declared parts calls UpdateParts, which rebuilds `parts`
 * and `rowValues`, so those setters may be called in any order.
 */
#include "service/frame/DataMethod.h"

namespace ovisto {

DataMethod& DataMethod::WithoutRequest() {
  takesRequest = false;
  return *this;
}

DataMethod& DataMethod::Keys(std::vector<OptionKey> optionKeys) {
  keys = std::move(optionKeys);
  return *this;
}

DataMethod& DataMethod::Steps(std::vector<FrameStep> order) {
  steps = std::move(order);
  return *this;
}

DataMethod& DataMethod::Statement(std::vector<StatementLine> statementLines) {
  statement.lines = std::move(statementLines);
  return UpdateParts();
}

DataMethod& DataMethod::Paged() {
  statement.paged = true;
  return UpdateParts();
}

DataMethod& DataMethod::Counted() {
  statement.paged = true;
  statement.counted = true;
  return UpdateParts();
}

DataMethod& DataMethod::Dump(std::string fileName) {
  statement.dumpFile = std::move(fileName);
  return UpdateParts();
}

DataMethod& DataMethod::Rows(std::vector<AnswerField> rowFields) {
  rows = std::move(rowFields);
  return UpdateParts();
}

DataMethod& DataMethod::Answer(AnswerParts answerParts) {
  declaredParts = std::move(answerParts);
  return UpdateParts();
}

DataMethod& DataMethod::LeadingKeys(AnswerParts answerParts) {
  leadingParts = std::move(answerParts);
  // Inserts the LeadingKeys step at the front only once; a later Steps call replaces the whole
  // order and drops it.
  if (steps.empty() || steps.front() != FrameStep::LeadingKeys) {
    steps.insert(steps.begin(), FrameStep::LeadingKeys);
  }
  return *this;
}

DataMethod& DataMethod::Body(std::function<void(DataCall&)> run) {
  body = std::move(run);
  return *this;
}

DataMethod& DataMethod::ErrorLog(ErrorRecord writer, std::optional<std::string> nameInRecord) {
  errorRecord = writer;
  // Without a name, errorName keeps the method's name that the constructor gave it.
  if (nameInRecord) errorName = std::move(*nameInRecord);
  return *this;
}

DataMethod& DataMethod::UpdateParts() {
  parts.clear();
  // Qualified so the free Rows builder is called rather than this member; the DATA part always
  // takes the current row fields.
  if (!statement.lines.empty()) parts.emplace_back(ovisto::Rows("DATA", statement, rows));
  parts.insert(parts.end(), declaredParts.begin(), declaredParts.end());
  PartDescription description;
  DescribeParts(parts, description);
  // The frame presets every value listed here before the first step.
  rowValues = std::move(description.sets);
  return *this;
}

DataMethod UnavailableMethod(std::string name, bool takesRequest) {
  DataMethod method(name);
  method.takesRequest = takesRequest;
  // With no OptionKeys or Connection step, the Fail part ends the call right after the session
  // check, before anything else is read.
  method.Steps({FrameStep::SessionCheck, FrameStep::Statements})
      .Answer({Fail("El método " + name + " no está disponible en este servicio")});
  return method;
}

}  // namespace ovisto
