#pragma once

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
// (everything else is bound); in a log text any option may.
struct OptionRef {
  std::string name;
};
inline OptionRef Opt(std::string name) {
  return {std::move(name)};
}
using TextPiece = std::variant<std::string, OptionRef>;
using TextPieces = std::vector<TextPiece>;

std::string LogText(const TextPieces& pieces, const Options& options);

using OptionTest = std::function<bool(const Options&)>;

// A bound value; monostate binds NULL.
using ParamValue = std::variant<std::monostate, std::int32_t, std::int64_t, double, std::string,
                                fb::Date, fb::Timestamp>;
using ParamSource = std::function<ParamValue(const Options&)>;

struct Binding {
  std::string name;
  ParamSource value;
};

// One line of a statement, added when its condition holds (always when it has none), with the
// parameters it names.
struct StatementLine {
  TextPieces pieces;
  std::function<std::string(const Options&)> chooser;  // set by ChosenLine
  OptionTest condition;
  std::vector<Binding> bindings;

  // Adds a condition; a line with several conditions is added when all of them hold.
  StatementLine When(OptionTest test) const;
  StatementLine Bind(std::string name, ParamSource source) const;
  std::string Text(const Options& options) const;
};

// Line("ORDER BY FECHA ", Opt("O")): fixed texts and checked keywords, joined.
template <typename... Pieces>
StatementLine Line(Pieces&&... pieces) {
  StatementLine line;
  (line.pieces.emplace_back(TextPiece(std::forward<Pieces>(pieces))), ...);
  return line;
}
// A line whose fixed text is chosen by the options (e.g. one of several groupings).
StatementLine ChosenLine(std::function<std::string(const Options&)> chooser);

// Parameter sources.
ParamSource DayOf(std::string option);        // the day of a date option, time dropped
ParamSource TimestampOf(std::string option);  // a date option with its time
ParamSource TextOf(std::string option);
ParamSource IntegerOf(std::string option);

// Conditions.
OptionTest DateSet(std::string option);  // the date option is not 0 (30-12-1899 00:00)
OptionTest TextNotEmpty(std::string option);
OptionTest TextIs(std::string option, std::string text);  // exact, case-sensitive
OptionTest Not(OptionTest test);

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
