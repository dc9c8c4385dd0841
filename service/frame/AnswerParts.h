#pragma once
// The answer of a data method declared as parts: lists of rows (with lists nested in each row),
// single values, values read by one statement for the next, keys computed from those values,
// rows grouped in memory, conditional and guarded parts.
//
//   Rows("DATA", kHeader, headerFields).FirstRowOnly()
//       .Carry({TextValue("VENDEDOR_CAB", "VENDEDOR")})
//       .Each({Rows("lineas", kLines, lineFields)})
//
// Parts are values built once when the service starts and shared read-only by every call. A
// part runs on the call's one transaction; each statement it opens has its own handle, so a
// nested part may run its statement while the rows of its parent are still being read. A part
// fails by throwing; the frame answers the failure (Guarded parts log it and go on).

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fb/Statement.h"
#include "service/frame/Answer.h"
#include "service/frame/Options.h"
#include "service/frame/Query.h"
#include "service/frame/RowConversion.h"
#include "service/frame/StatementText.h"

namespace ovisto {

// What a part may do during a call; the frame provides it.
class CallScope {
 public:
  virtual ~CallScope() = default;
  // The call's option keys and row values.
  virtual Options& Values() = 0;
  // The statement of `query` for the current values, written to its dump file when it has
  // one, prepared, bound and executed on the call's transaction.
  virtual fb::Statement Run(const Query& query) = 0;
  // A level-0 record of a failure a part swallows.
  virtual void LogSwallowedFailure(const std::string& text) = 0;
};

// What a part declares, for the checks made when the service starts and for the test that runs
// every statement of every method.
struct PartDescription {
  struct QueryUse {
    const Query* query;
    std::vector<std::string> columns;  // columns its rows are read from
  };
  std::vector<QueryUse> queries;
  std::vector<std::string> uses;  // call values read outside statements
  std::vector<RowValue> sets;     // row values set
  std::vector<Probe> probes;      // values that take the branches of conditions
};

class AnswerPartBase {
 public:
  virtual ~AnswerPartBase() = default;
  // Adds what the part answers to `target` (an object).
  virtual void Run(CallScope& call, Answer& target) const = 0;
  virtual void Describe(PartDescription& description) const = 0;
};

// Any part, shared.
class AnswerPart {
 public:
  template <typename Part>
  requires std::derived_from<Part, AnswerPartBase> AnswerPart(
      Part part)  // NOLINT(google-explicit-constructor): parts are listed as values
      : part_(std::make_shared<const Part>(std::move(part))) {}

  const AnswerPartBase& operator*() const { return *part_; }
  const AnswerPartBase* operator->() const { return part_.get(); }

 private:
  std::shared_ptr<const AnswerPartBase> part_;
};
using AnswerParts = std::vector<AnswerPart>;

void DescribeParts(const AnswerParts& parts, PartDescription& description);

// A condition on the current row (a grouped part's child rows).
struct RowTest {
  std::vector<std::string> columns;
  std::function<bool(const fb::Statement& row)> test;
};
RowTest ColumnNotNull(std::string column);

// The rows of `query` as an array of objects under `key`.
class RowsPart : public AnswerPartBase {
 public:
  RowsPart(std::string key, Query query, std::vector<AnswerField> fields);

  // Only the first row (the array holds one object at most); the rest is never read.
  RowsPart FirstRowOnly() const;
  // The key is left out when there is no row.
  RowsPart OnlyWithRows() const;
  // Appends to the array already under the key instead of adding the key.
  RowsPart AppendToKey() const;
  // Before the nested parts of a row run, sets these values from the row.
  RowsPart Carry(std::vector<RowValue> values) const;
  // Parts that add keys to each row's object, after its fields, while the rows are read.
  RowsPart Each(AnswerParts parts) const;

  void Run(CallScope& call, Answer& target) const override;
  void Describe(PartDescription& description) const override;

 private:
  std::string key_;
  Query query_;
  std::vector<AnswerField> fields_;
  bool firstRowOnly_ = false;
  bool onlyWithRows_ = false;
  bool append_ = false;
  std::vector<RowValue> carry_;
  AnswerParts each_;
};

// The values of the first row of `query` (none: they keep what they hold), or with
// SummedOverRows the sum over every row (numbers only).
class ValuesPart : public AnswerPartBase {
 public:
  ValuesPart(Query query, std::vector<RowValue> values);
  ValuesPart SummedOverRows() const;

  void Run(CallScope& call, Answer& target) const override;
  void Describe(PartDescription& description) const override;

 private:
  Query query_;
  std::vector<RowValue> values_;
  bool summed_ = false;
};

// One value of the first row of `query` under `key`; without a row it reads as a NULL would,
// or, with OnlyWithRow, the key is left out. A guarded field that fails is left out.
class ValuePart : public AnswerPartBase {
 public:
  ValuePart(std::string key, Query query, AnswerField field);
  ValuePart OnlyWithRow() const;

  void Run(CallScope& call, Answer& target) const override;
  void Describe(PartDescription& description) const override;

 private:
  std::string key_;
  Query query_;
  AnswerField field_;
  bool onlyWithRow_ = false;
};

// Rows grouped in memory: consecutive rows with the same text in `groupColumn` make one object
// (`groupFields` from the group's first row) with an array under `childrenKey`: the lead entry
// (from the first row, when `leadFields` is not empty), then one entry per row of the group that
// passes `childWhen`.
struct Grouping {
  std::string groupColumn;
  std::vector<AnswerField> groupFields;
  std::string childrenKey;
  std::vector<AnswerField> leadFields;
  std::vector<AnswerField> childFields;
  RowTest childWhen;
};
AnswerPart Grouped(std::string key, Query query, Grouping grouping);

RowsPart Rows(std::string key, Query query, std::vector<AnswerField> fields);
ValuesPart Values(Query query, std::vector<RowValue> values);
ValuePart Value(std::string key, Query query, AnswerField field);
// A key computed from the call's values (those named in `uses`).
AnswerPart Computed(std::string key, std::vector<std::string> uses,
                    std::function<Answer(const Options& values)> compute);
// Parts that run only when the condition holds.
AnswerPart When(OptionTest condition, AnswerParts parts);
// Parts whose failure is logged ("<errorName> error: <message>") and swallowed; what they added
// before the failure stays.
AnswerPart Guarded(std::string errorName, AnswerParts parts);
// Fails the call with `message`.
AnswerPart Fail(std::string message);

}  // namespace ovisto
