/*
 * Implements the parts from which an answer is assembled. Each part runs against a call scope,
 * reading query rows and option values and writing keys into a JSON answer, and each can describe
 * itself. Run and Describe walk the same tree: When, Guarded and RowsPart::Each nest further
 * parts. Describe gathers the queries with the columns read from them, the option names used,
 * condition probes and the values set. RowsPart, ValuesPart and ValuePart are configured by
 * copying themselves with one setting changed. ValuesPart and RowsPart::Carry store row values in
 * the call's options for later parts to read.
 */
#include "service/frame/AnswerParts.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/fb/DbError.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace ovisto {
namespace {

void Append(std::vector<std::string>& to, const std::vector<std::string>& names) {
  to.insert(to.end(), names.begin(), names.end());
}

// Records the query together with the columns this part reads from it. It also collects the probes
// of every query line's condition, so conditional lines are described too.
void DescribeQuery(PartDescription& description, const Query& query,
                   std::vector<std::string> columns) {
  description.queries.push_back({&query, std::move(columns)});
  for (const auto& line : query.lines) {
    description.probes.insert(description.probes.end(), line.condition.probes.begin(),
                              line.condition.probes.end());
  }
}

void DescribeFields(PartDescription& description, const std::vector<AnswerField>& fields) {
  for (const auto& field : fields) Append(description.uses, field.uses);
}

// A value with a rowsWhere filter also reads its filter column, listed right after its own; for
// example, value "A" filtered on "KIND" gives ["A", "KIND"].
std::vector<std::string> Columns(const std::vector<RowValue>& values) {
  std::vector<std::string> columns;
  for (const auto& value : values) {
    columns.push_back(value.column);
    if (value.rowsWhere) columns.push_back(value.rowsWhere->first);
  }
  return columns;
}

// What a field answers for a row that is not there: the NULL of its kind.
Answer NullValue(const AnswerField& field) {
  // String gives "", Float 0.0, Integer 0, DateText the pattern applied to date-time 0, and
  // Constant its source text. Computed falls through to a logic_error, since it needs a row.
  switch (field.kind) {
    case ValueKind::String: return "";
    case ValueKind::Float: return 0.0;
    case ValueKind::Integer: return std::int64_t{0};
    case ValueKind::DateText:
      return rtl::FormatDateTime(field.pattern, 0, rtl::ServiceFormatSettings());
    case ValueKind::Constant: return field.source;
    case ValueKind::Computed: break;
  }
  throw std::logic_error("a computed value needs a row");
}

class ComputedPart : public AnswerPartBase {
 public:
  ComputedPart(std::string key, std::vector<std::string> uses,
               std::function<Answer(const Options&)> compute)
      : key_(std::move(key)), uses_(std::move(uses)), compute_(std::move(compute)) {}

  // Overwrites the key on each run; compute sees only the options, never a query row.
  void Run(CallScope& call, Answer& target) const override {
    target[key_] = compute_(call.Values());
  }
  void Describe(PartDescription& description) const override { Append(description.uses, uses_); }

 private:
  std::string key_;
  std::vector<std::string> uses_;
  std::function<Answer(const Options&)> compute_;
};

class WhenPart : public AnswerPartBase {
 public:
  WhenPart(OptionTest condition, AnswerParts parts)
      : condition_(std::move(condition)), parts_(std::move(parts)) {}

  // A false condition skips every nested part, so none of their keys are written.
  void Run(CallScope& call, Answer& target) const override {
    if (!condition_(call.Values())) return;
    for (const auto& part : parts_) part->Run(call, target);
  }
  // Nested parts are described whether or not the condition would hold, so the description covers
  // both branches.
  void Describe(PartDescription& description) const override {
    Append(description.uses, condition_.uses);
    description.probes.insert(description.probes.end(), condition_.probes.begin(),
                              condition_.probes.end());
    DescribeParts(parts_, description);
  }

 private:
  OptionTest condition_;
  AnswerParts parts_;
};

class GuardedPart : public AnswerPartBase {
 public:
  GuardedPart(std::string errorName, AnswerParts parts)
      : errorName_(std::move(errorName)), parts_(std::move(parts)) {}

  // A failure in any nested part is logged and swallowed. Keys written by earlier parts stay in
  // target, and later parts of the group are skipped.
  void Run(CallScope& call, Answer& target) const override {
    try {
      for (const auto& part : parts_) part->Run(call, target);
    } catch (const std::exception& error) {
      call.LogSwallowedFailure(errorName_ + " error: " + fb::MessageOf(error));
    }
  }
  void Describe(PartDescription& description) const override { DescribeParts(parts_, description); }

 private:
  std::string errorName_;
  AnswerParts parts_;
};

class FailPart : public AnswerPartBase {
 public:
  explicit FailPart(std::string message) : message_(std::move(message)) {}

  // Throws on every run; inside Guarded this becomes a logged failure rather than ending the call.
  void Run(CallScope&, Answer&) const override { throw FrameError(message_); }
  void Describe(PartDescription&) const override {}

 private:
  std::string message_;
};

class GroupedPart : public AnswerPartBase {
 public:
  GroupedPart(std::string key, Query query, Grouping grouping)
      : key_(std::move(key)), query_(std::move(query)), grouping_(std::move(grouping)) {}

  // Rows with equal group text that follow one another form one object, so the query must order
  // rows by the group column. For example, group values A, A, B give two objects: A with two
  // children and B with one. A, B, A would give three objects.
  void Run(CallScope& call, Answer& target) const override {
    const Options& values = call.Values();
    fb::Statement statement = call.Run(query_);
    Answer groups = Answer::array();
    bool more = statement.Fetch();
    while (more) {
      const std::string group = statement.Field(grouping_.groupColumn).AsString();
      // The group object's own fields are read from the group's first row.
      Answer object = ReadRow(statement, grouping_.groupFields, values);
      Answer children = Answer::array();
      // The lead child is also read from the first row and precedes the regular children;
      // childWhen does not apply to it.
      if (!grouping_.leadFields.empty()) {
        children.push_back(ReadRow(statement, grouping_.leadFields, values));
      }
      // A do-while loop processes the already fetched first row before the next Fetch. It stops at
      // the first row of a different group, leaving that row fetched for the outer loop.
      do {
        // Without a test, every row of the group becomes a child.
        if (!grouping_.childWhen.test || grouping_.childWhen.test(statement)) {
          children.push_back(ReadRow(statement, grouping_.childFields, values));
        }
        more = statement.Fetch();
      } while (more && statement.Field(grouping_.groupColumn).AsString() == group);
      object[grouping_.childrenKey] = std::move(children);
      groups.push_back(std::move(object));
    }
    target[key_] = std::move(groups);
  }

  void Describe(PartDescription& description) const override {
    // Everything Grouped reads comes from its one query: the group column, the columns of all
    // three field sets and those of the child test.
    std::vector<std::string> columns = {grouping_.groupColumn};
    for (const auto* fields :
         {&grouping_.groupFields, &grouping_.leadFields, &grouping_.childFields}) {
      Append(columns, ColumnsRead(*fields));
      DescribeFields(description, *fields);
    }
    Append(columns, grouping_.childWhen.columns);
    DescribeQuery(description, query_, std::move(columns));
  }

 private:
  std::string key_;
  Query query_;
  Grouping grouping_;
};

}  // namespace

void DescribeParts(const AnswerParts& parts, PartDescription& description) {
  for (const auto& part : parts) part->Describe(description);
}

RowTest ColumnNotNull(std::string column) {
  // Captures the column by value and reports it as read, so descriptions list it.
  return {{column}, [column](const fb::Statement& row) { return !row.Field(column).IsNull(); }};
}

RowsPart::RowsPart(std::string key, Query query, std::vector<AnswerField> fields)
    : key_(std::move(key)), query_(std::move(query)), fields_(std::move(fields)) {}

// Each modifier returns a changed copy; chaining, for example
// Rows(...).FirstRowOnly().OnlyWithRows(), sets both flags.
RowsPart RowsPart::FirstRowOnly() const {
  RowsPart copy = *this;
  copy.firstRowOnly_ = true;
  return copy;
}

RowsPart RowsPart::OnlyWithRows() const {
  RowsPart copy = *this;
  copy.onlyWithRows_ = true;
  return copy;
}

RowsPart RowsPart::AppendToKey() const {
  RowsPart copy = *this;
  copy.append_ = true;
  return copy;
}

// Replaces rather than extends any values carried before; Each below does the same with nested
// parts.
RowsPart RowsPart::Carry(std::vector<RowValue> values) const {
  RowsPart copy = *this;
  copy.carry_ = std::move(values);
  return copy;
}

RowsPart RowsPart::Each(AnswerParts parts) const {
  RowsPart copy = *this;
  copy.each_ = std::move(parts);
  return copy;
}

void RowsPart::Run(CallScope& call, Answer& target) const {
  Options& values = call.Values();
  fb::Statement statement = call.Run(query_);
  Answer rows = Answer::array();
  // With AppendToKey, rows already under the key from an earlier part are moved out and new rows
  // follow them.
  if (append_ && target.contains(key_)) rows = std::move(target[key_]);
  bool any = false;
  while (statement.Fetch()) {
    any = true;
    Answer row = ReadRow(statement, fields_, values);
    // Carried values are set after the row's fields are read but before nested parts run, so each
    // nested part sees the current row. After the loop the options keep the last row's values.
    for (const auto& value : carry_) {
      values.Set(value.name, OptionKind::RowValue, value.Read(statement));
    }
    // Nested parts write into this row's object, not the top-level answer.
    for (const auto& part : each_) part->Run(call, row);
    rows.push_back(std::move(row));
    // Stops after one row, but the key still gets an array of one.
    if (firstRowOnly_) break;
  }
  // The key is written unless OnlyWithRows is set and no row came back. With append it is always
  // written, which also puts back an array moved out above.
  if (any || !onlyWithRows_ || append_) target[key_] = std::move(rows);
}

void RowsPart::Describe(PartDescription& description) const {
  std::vector<std::string> columns = ColumnsRead(fields_);
  Append(columns, Columns(carry_));
  DescribeQuery(description, query_, std::move(columns));
  DescribeFields(description, fields_);
  // Carried values are described as values this part sets, as ValuesPart's are.
  description.sets.insert(description.sets.end(), carry_.begin(), carry_.end());
  DescribeParts(each_, description);
}

ValuesPart::ValuesPart(Query query, std::vector<RowValue> values)
    : query_(std::move(query)), values_(std::move(values)) {}

ValuesPart ValuesPart::SummedOverRows() const {
  ValuesPart copy = *this;
  copy.summed_ = true;
  return copy;
}

void ValuesPart::Run(CallScope& call, Answer&) const {
  Options& values = call.Values();
  fb::Statement statement = call.Run(query_);
  // Without summing, only the first row is read; an empty result leaves the options as they were.
  if (!summed_) {
    if (!statement.Fetch()) return;
    for (const auto& value : values_)
      values.Set(value.name, OptionKind::RowValue, value.Read(statement));
    return;
  }
  // Summing first resets each value to its empty value, so an empty result yields the empties
  // rather than values left from earlier.
  for (const auto& value : values_) values.Set(value.name, OptionKind::RowValue, value.Empty());
  while (statement.Fetch()) {
    for (const auto& value : values_) {
      // A row whose filter column is null or differs from the wanted integer is skipped for this
      // value only; other values still add it. With {KIND, 2}, rows where KIND is 2 are summed,
      // and KIND 1 or null are skipped.
      if (value.rowsWhere) {
        const fb::Field filter = statement.Field(value.rowsWhere->first);
        if (filter.IsNull() || filter.AsInt64() != value.rowsWhere->second) continue;
      }
      const OptionValue read = value.Read(statement);
      // A Number adds as a float to the running Float value, for example 1.5 + 2.25 = 3.75. Any
      // other read is taken as int32 and added to the running Integer value.
      if (const auto* number = std::get_if<Number>(&read)) {
        values.Set(value.name, OptionKind::RowValue,
                   Number{values.Float(value.name) + number->value});
      } else {
        values.Set(value.name, OptionKind::RowValue,
                   values.Integer(value.name) + std::get<std::int32_t>(read));
      }
    }
  }
}

void ValuesPart::Describe(PartDescription& description) const {
  DescribeQuery(description, query_, Columns(values_));
  description.sets.insert(description.sets.end(), values_.begin(), values_.end());
}

ValuePart::ValuePart(std::string key, Query query, AnswerField field)
    : key_(std::move(key)), query_(std::move(query)), field_(std::move(field)) {}

ValuePart ValuePart::OnlyWithRow() const {
  ValuePart copy = *this;
  copy.onlyWithRow_ = true;
  return copy;
}

void ValuePart::Run(CallScope& call, Answer& target) const {
  fb::Statement statement = call.Run(query_);
  // Only the first row is used; if ReadValue gives nothing, the key stays unset even though a row
  // exists.
  if (statement.Fetch()) {
    if (auto value = ReadValue(statement, field_, call.Values())) target[key_] = std::move(*value);
  } else if (!onlyWithRow_) {
    target[key_] = NullValue(field_);
  }
}

void ValuePart::Describe(PartDescription& description) const {
  DescribeQuery(description, query_, ColumnsRead({field_}));
  DescribeFields(description, {field_});
}

RowsPart Rows(std::string key, Query query, std::vector<AnswerField> fields) {
  return {std::move(key), std::move(query), std::move(fields)};
}

ValuesPart Values(Query query, std::vector<RowValue> values) {
  return {std::move(query), std::move(values)};
}

ValuePart Value(std::string key, Query query, AnswerField field) {
  return {std::move(key), std::move(query), std::move(field)};
}

// The Grouped, Computed, When, Guarded and Fail part classes are local to this file, so these
// functions are the only way to create them.
AnswerPart Grouped(std::string key, Query query, Grouping grouping) {
  return GroupedPart(std::move(key), std::move(query), std::move(grouping));
}

AnswerPart Computed(std::string key, std::vector<std::string> uses,
                    std::function<Answer(const Options& values)> compute) {
  return ComputedPart(std::move(key), std::move(uses), std::move(compute));
}

AnswerPart When(OptionTest condition, AnswerParts parts) {
  return WhenPart(std::move(condition), std::move(parts));
}

AnswerPart Guarded(std::string errorName, AnswerParts parts) {
  return GuardedPart(std::move(errorName), std::move(parts));
}

AnswerPart Fail(std::string message) {
  return FailPart(std::move(message));
}

}  // namespace ovisto
