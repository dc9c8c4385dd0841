#pragma once
// Statements declared line by line: conditional lines, bound parameters, the few checked
// keywords that may be written into the text, paging and count lines.
//
// Everything here is a value: declarations are built once when the service starts and then
// read by any number of calls at the same time. Conditions and parameter sources name the
// values they read, so a declaration can be checked before any call runs (MethodCheck.h), and
// conditions name the values that take each of their branches, so a test can run every branch.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/fb/DateTime.h"
#include "platform/fb/Statement.h"
#include "service/frame/Options.h"

namespace ovisto {

// The value of an option inside a text: in a statement line only checked keywords may stand
// (everything else is bound); in a log text any value may.
struct OptionRef {
  std::string name;
};
inline OptionRef Opt(std::string name) {
  return {std::move(name)};
}
using TextPiece = std::variant<std::string, OptionRef>;
using TextPieces = std::vector<TextPiece>;

std::string LogText(const TextPieces& pieces, const Options& options);

// A value of a call that makes a condition take one of its branches.
struct Probe {
  std::string name;
  OptionValue value;
};

// A condition over the call's values, with the names it reads and values that take each of its
// branches.
struct OptionTest {
  OptionTest() = default;
  OptionTest(std::vector<std::string> reads, std::function<bool(const Options&)> function,
             std::vector<Probe> branchProbes = {})
      : uses(std::move(reads)), test(std::move(function)), probes(std::move(branchProbes)) {}

  bool operator()(const Options& options) const { return test(options); }
  explicit operator bool() const { return static_cast<bool>(test); }

  std::vector<std::string> uses;
  std::function<bool(const Options&)> test;
  std::vector<Probe> probes;
};

// A bound value; monostate binds NULL.
using ParamValue = std::variant<std::monostate, std::int32_t, std::int64_t, double, std::string,
                                fb::Date, fb::Timestamp>;

// Where a bound value comes from, with the names it reads.
struct ParamSource {
  ParamSource() = default;
  ParamSource(std::vector<std::string> reads, std::function<ParamValue(const Options&)> function)
      : uses(std::move(reads)), value(std::move(function)) {}

  ParamValue operator()(const Options& options) const { return value(options); }

  std::vector<std::string> uses;
  std::function<ParamValue(const Options&)> value;
};

struct Binding {
  std::string name;
  ParamSource value;
};

// One line of a statement, added when its condition holds (always when it has none), with the
// parameters it names.
struct StatementLine {
  TextPieces pieces;
  std::function<std::string(const Options&)> chooser;  // set by ChosenLine
  std::vector<std::string> chooserUses;
  OptionTest condition;
  std::vector<Binding> bindings;

  // Adds a condition; a line with several conditions is added when all of them hold.
  StatementLine When(OptionTest test) const;
  StatementLine Bind(std::string name, ParamSource source) const;
  std::string Text(const Options& options) const;
  // Every name the line reads: keywords, its condition, its chooser and its parameters.
  std::vector<std::string> Uses() const;
};

// Line("ORDER BY FECHA ", Opt("O")): fixed texts and checked keywords, joined.
template <typename... Pieces>
StatementLine Line(Pieces&&... pieces) {
  StatementLine line;
  (line.pieces.emplace_back(TextPiece(std::forward<Pieces>(pieces))), ...);
  return line;
}
// A line whose fixed text is chosen by the values it names (e.g. one of several groupings).
StatementLine ChosenLine(std::vector<std::string> reads,
                         std::function<std::string(const Options&)> chooser);

// Parameter sources.
ParamSource DayOf(std::string option);        // the day of a date value, time dropped
ParamSource TimestampOf(std::string option);  // a date value with its time
ParamSource TextOf(std::string option);
ParamSource IntegerOf(std::string option);
ParamSource FloatOf(std::string option);

// Conditions.
OptionTest DateSet(std::string option);  // the date is not 0 (30-12-1899 00:00)
OptionTest TextNotEmpty(std::string option);
OptionTest TextIs(std::string option, std::string text);  // exact, case-sensitive
OptionTest IntegerIs(std::string option, std::int32_t value);
OptionTest Not(OptionTest test);
OptionTest AllOf(OptionTest first, OptionTest second);

// A statement ready to run: its lines and the values of its parameters.
struct StatementText {
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, ParamValue>> parameters;
  std::string Sql() const;  // lines joined by line feeds
};

// The lines whose condition holds, with the paging line (when given) right after the first.
StatementText BuildStatementText(const std::vector<StatementLine>& lines, const Options& options,
                                 const std::optional<std::string>& pagingLine = std::nullopt);

// "FIRST <CT> SKIP <(PG - 1) * CT>" when CT > 0; PG is 1 when the method has no PG key.
std::optional<std::string> PagingLine(const Options& options);

// The count over a paged statement: first line "SELECT COUNT(*) AS NUM_ITEMS FROM ( ",
// second line (the paging line) "SELECT ", then " )" appended; parameters unchanged.
StatementText CountStatementText(const StatementText& paged);

void BindParameters(fb::Statement& statement, const StatementText& text);

}  // namespace ovisto
