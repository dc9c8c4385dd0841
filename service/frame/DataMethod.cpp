#include "service/frame/DataMethod.h"

namespace ovisto {

DataMethod& DataMethod::Keys(std::vector<OptionKey> optionKeys) {
  keys = std::move(optionKeys);
  return *this;
}

DataMethod& DataMethod::KeysAfterSessionValues() {
  keysAfterSession = true;
  return *this;
}

DataMethod& DataMethod::Statement(std::vector<StatementLine> statementLines) {
  lines = std::move(statementLines);
  return *this;
}

DataMethod& DataMethod::Paged() {
  paged = true;
  return *this;
}

DataMethod& DataMethod::Counted() {
  counted = true;
  return *this;
}

DataMethod& DataMethod::CountedBeforeSuccessLog() {
  counted = true;
  countBeforeSuccessLog = true;
  return *this;
}

DataMethod& DataMethod::Dump(std::string fileName) {
  dumpFile = std::move(fileName);
  return *this;
}

DataMethod& DataMethod::Rows(std::vector<AnswerField> rowFields) {
  rows = std::move(rowFields);
  return *this;
}

DataMethod& DataMethod::ErrorLog(ErrorRecord writer, std::optional<std::string> nameInRecord) {
  errorRecord = writer;
  if (nameInRecord) errorName = std::move(*nameInRecord);
  return *this;
}

DataMethod& DataMethod::BeforeSessionCheck(std::function<void(Answer&)> addKeys) {
  beforeSessionCheck = std::move(addKeys);
  return *this;
}

DataMethod& DataMethod::AfterRows(std::function<void(DataCall&)> addKeys) {
  afterRows = std::move(addKeys);
  return *this;
}

DataMethod& DataMethod::Body(std::function<void(DataCall&)> run) {
  body = std::move(run);
  return *this;
}

}  // namespace ovisto
