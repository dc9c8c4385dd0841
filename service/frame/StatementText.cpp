/*
 * Turns declared statement lines into the text and bound parameters for one call.
 * BuildStatementText keeps each line whose condition holds, asks it for its text (a chooser, or
 * fixed pieces with checked keywords) and collects its bindings, inserting the paging line after
 * the first kept line. CountStatementText rewrites such a paged text, and BindParameters passes
 * the values to the statement by name. The condition and parameter helpers build small values that
 * record the names they read.
 */
#include "service/frame/StatementText.h"

#include <stdexcept>

#include "platform/fb/DateTime.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/IntConvert.h"

namespace ovisto {
namespace {

// Merges several lambdas into one visitor for std::visit.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string LogText(const TextPieces& pieces, const Options& options) {
  std::string text;
  // Unlike StatementLine::Text, any option kind may appear here, formatted by AsLogText.
  for (const auto& piece : pieces) {
    std::visit(Overloaded{[&](const std::string& fixed) { text += fixed; },
                          [&](const OptionRef& ref) { text += options.AsLogText(ref.name); }},
               piece);
  }
  return text;
}

StatementLine StatementLine::When(OptionTest test) const {
  StatementLine copy = *this;
  // The earlier condition stays first, and AllOf only runs the new test when it holds.
  copy.condition =
      copy.condition ? AllOf(std::move(copy.condition), std::move(test)) : std::move(test);
  return copy;
}

std::vector<std::string> StatementLine::Uses() const {
  // Names are listed in the order chooser, pieces, condition, bindings, with repeats kept.
  std::vector<std::string> uses = chooserUses;
  for (const auto& piece : pieces) {
    if (const auto* ref = std::get_if<OptionRef>(&piece)) uses.push_back(ref->name);
  }
  uses.insert(uses.end(), condition.uses.begin(), condition.uses.end());
  for (const auto& binding : bindings) {
    uses.insert(uses.end(), binding.value.uses.begin(), binding.value.uses.end());
  }
  return uses;
}

StatementLine StatementLine::Bind(std::string name, ParamSource source) const {
  StatementLine copy = *this;
  copy.bindings.push_back({std::move(name), std::move(source)});
  return copy;
}

std::string StatementLine::Text(const Options& options) const {
  // A chooser replaces the pieces entirely; they are not read.
  if (chooser) return chooser(options);
  std::string text;
  for (const auto& piece : pieces) {
    std::visit(Overloaded{[&](const std::string& fixed) { text += fixed; },
                          [&](const OptionRef& ref) {
                            // Request values never enter a statement unless they are one of
                            // the key's fixed words.
                            if (!options.IsKeyword(ref.name)) {
                              throw std::logic_error("option " + ref.name +
                                                     " is not a checked keyword and cannot be "
                                                     "written into a statement");
                            }
                            text += options.Text(ref.name);
                          }},
               piece);
  }
  return text;
}

StatementLine ChosenLine(std::vector<std::string> reads,
                         std::function<std::string(const Options&)> chooser) {
  StatementLine line;
  line.chooser = std::move(chooser);
  line.chooserUses = std::move(reads);
  return line;
}

ParamSource DayOf(std::string option) {
  // The option name is captured by value because the source is kept in the declaration and runs at
  // each call.
  return {{option}, [option](const Options& o) -> ParamValue {
            return fb::ToTimestamp(o.Date(option)).date;
          }};
}

ParamSource TimestampOf(std::string option) {
  return {{option},
          [option](const Options& o) -> ParamValue { return fb::ToTimestamp(o.Date(option)); }};
}

ParamSource TextOf(std::string option) {
  return {{option}, [option](const Options& o) -> ParamValue { return o.Text(option); }};
}

ParamSource IntegerOf(std::string option) {
  return {{option}, [option](const Options& o) -> ParamValue { return o.Integer(option); }};
}

ParamSource FloatOf(std::string option) {
  return {{option}, [option](const Options& o) -> ParamValue { return o.Float(option); }};
}

OptionTest DateSet(std::string option) {
  return {{option},
          [option](const Options& o) { return o.Date(option) != 0; },
          {{option, rtl::TDateTime{0}}, {option, rtl::EncodeDate(2024, 3, 1)}}};
}

OptionTest TextNotEmpty(std::string option) {
  return {{option},
          [option](const Options& o) { return !o.Text(option).empty(); },
          {{option, std::string()}, {option, std::string("X")}}};
}

OptionTest TextIs(std::string option, std::string text) {
  return {{option},
          [option, text](const Options& o) { return o.Text(option) == text; },
          {{option, text}, {option, std::string("?")}}};
}

OptionTest IntegerIs(std::string option, std::int32_t value) {
  return {{option},
          [option, value](const Options& o) { return o.Integer(option) == value; },
          {{option, value}, {option, value == 1 ? 2 : 1}}};
}

OptionTest Not(OptionTest test) {
  // Negation swaps the branches but keeps the same probes, which still cover both.
  return {test.uses, [function = test.test](const Options& o) { return !function(o); },
          test.probes};
}

OptionTest AllOf(OptionTest first, OptionTest second) {
  std::vector<std::string> uses = first.uses;
  uses.insert(uses.end(), second.uses.begin(), second.uses.end());
  // Uses and probes are concatenated; repeated names stay.
  std::vector<Probe> probes = first.probes;
  probes.insert(probes.end(), second.probes.begin(), second.probes.end());
  return {std::move(uses),
          [a = std::move(first.test), b = std::move(second.test)](const Options& o) {
            // b is not evaluated when a fails.
            return a(o) && b(o);
          },
          std::move(probes)};
}

std::string StatementText::Sql() const {
  std::string sql;
  for (const auto& line : lines) {
    // Lines are joined by line feeds with none after the last; no lines give an empty text.
    if (!sql.empty()) sql += '\n';
    sql += line;
  }
  return sql;
}

StatementText BuildStatementText(const std::vector<StatementLine>& lines, const Options& options,
                                 const std::optional<std::string>& pagingLine) {
  StatementText text;
  for (const auto& line : lines) {
    // A line with no condition is always kept; a skipped line adds neither text nor parameters.
    if (line.condition && !line.condition(options)) continue;
    text.lines.push_back(line.Text(options));
    // The paging line follows the first kept line, which need not be the first declared; once it
    // is in, the size is past one and it is not added again.
    if (text.lines.size() == 1 && pagingLine) text.lines.push_back(*pagingLine);
    for (const auto& binding : line.bindings) {
      text.parameters.emplace_back(binding.name, binding.value(options));
    }
  }
  return text;
}

std::optional<std::string> PagingLine(const Options& options) {
  // Both factors are 64-bit, so the skip cannot overflow; CT 20 and PG 3 give "FIRST 20 SKIP 40".
  const std::int64_t count = options.Integer("CT");
  if (count <= 0) return std::nullopt;
  const std::int64_t page = options.Has("PG") ? options.Integer("PG") : 1;
  return "FIRST " + rtl::IntToStr(count) + " SKIP " + rtl::IntToStr((page - 1) * count);
}

StatementText CountStatementText(const StatementText& paged) {
  StatementText count = paged;
  // The first two lines are replaced whole, so the inner query keeps the third line on after a
  // plain SELECT: SELECT / FIRST 20 SKIP 40 / A, B / FROM T becomes SELECT COUNT(*) AS NUM_ITEMS
  // FROM ( / SELECT / A, B / FROM T / ).
  if (count.lines.size() < 2) throw std::logic_error("a counted statement needs its paging line");
  count.lines[0] = "SELECT COUNT(*) AS NUM_ITEMS FROM ( ";
  count.lines[1] = "SELECT ";
  count.lines.emplace_back(" )");
  return count;
}

void BindParameters(fb::Statement& statement, const StatementText& text) {
  // Parameters are set by name in the order BuildStatementText collected them.
  for (const auto& parameter : text.parameters) {
    const std::string& name = parameter.first;
    std::visit(Overloaded{[&](std::monostate) { statement.SetNull(name); },
                          [&](std::int32_t v) { statement.SetInt32(name, v); },
                          [&](std::int64_t v) { statement.SetInt64(name, v); },
                          [&](double v) { statement.SetDouble(name, v); },
                          [&](const std::string& v) { statement.SetText(name, v); },
                          [&](const fb::Date& v) { statement.SetDate(name, v); },
                          [&](const fb::Timestamp& v) { statement.SetTimestamp(name, v); }},
               parameter.second);
  }
}

}  // namespace ovisto
