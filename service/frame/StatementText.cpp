#include "service/frame/StatementText.h"

#include <stdexcept>

#include "platform/fb/DateTime.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/IntConvert.h"

namespace ovisto {
namespace {

template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string LogText(const TextPieces& pieces, const Options& options) {
  std::string text;
  for (const auto& piece : pieces) {
    std::visit(Overloaded{[&](const std::string& fixed) { text += fixed; },
                          [&](const OptionRef& ref) { text += options.AsLogText(ref.name); }},
               piece);
  }
  return text;
}

StatementLine StatementLine::When(OptionTest test) const {
  StatementLine copy = *this;
  if (copy.condition) {
    copy.condition = [first = std::move(copy.condition),
                      second = std::move(test)](const Options& o) { return first(o) && second(o); };
  } else {
    copy.condition = std::move(test);
  }
  return copy;
}

StatementLine StatementLine::Bind(std::string name, ParamSource source) const {
  StatementLine copy = *this;
  copy.bindings.push_back({std::move(name), std::move(source)});
  return copy;
}

std::string StatementLine::Text(const Options& options) const {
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

StatementLine ChosenLine(std::function<std::string(const Options&)> chooser) {
  StatementLine line;
  line.chooser = std::move(chooser);
  return line;
}

ParamSource DayOf(std::string option) {
  return [option](const Options& o) -> ParamValue { return fb::ToTimestamp(o.Date(option)).date; };
}

ParamSource TimestampOf(std::string option) {
  return [option](const Options& o) -> ParamValue { return fb::ToTimestamp(o.Date(option)); };
}

ParamSource TextOf(std::string option) {
  return [option](const Options& o) -> ParamValue { return o.Text(option); };
}

ParamSource IntegerOf(std::string option) {
  return [option](const Options& o) -> ParamValue { return o.Integer(option); };
}

OptionTest DateSet(std::string option) {
  return [option](const Options& o) { return o.Date(option) != 0; };
}

OptionTest TextNotEmpty(std::string option) {
  return [option](const Options& o) { return !o.Text(option).empty(); };
}

OptionTest TextIs(std::string option, std::string text) {
  return [option, text](const Options& o) { return o.Text(option) == text; };
}

OptionTest Not(OptionTest test) {
  return [test](const Options& o) { return !test(o); };
}

std::string StatementText::Sql() const {
  std::string sql;
  for (const auto& line : lines) {
    if (!sql.empty()) sql += '\n';
    sql += line;
  }
  return sql;
}

StatementText BuildStatementText(const std::vector<StatementLine>& lines, const Options& options,
                                 const std::optional<std::string>& pagingLine) {
  StatementText text;
  for (const auto& line : lines) {
    if (line.condition && !line.condition(options)) continue;
    text.lines.push_back(line.Text(options));
    if (text.lines.size() == 1 && pagingLine) text.lines.push_back(*pagingLine);
    for (const auto& binding : line.bindings) {
      text.parameters.emplace_back(binding.name, binding.value(options));
    }
  }
  return text;
}

std::optional<std::string> PagingLine(const Options& options) {
  const std::int64_t count = options.Integer("CT");
  if (count <= 0) return std::nullopt;
  const std::int64_t page = options.Has("PG") ? options.Integer("PG") : 1;
  return "FIRST " + rtl::IntToStr(count) + " SKIP " + rtl::IntToStr((page - 1) * count);
}

StatementText CountStatementText(const StatementText& paged) {
  StatementText count = paged;
  if (count.lines.size() < 2) throw std::logic_error("a counted statement needs its paging line");
  count.lines[0] = "SELECT COUNT(*) AS NUM_ITEMS FROM ( ";
  count.lines[1] = "SELECT ";
  count.lines.emplace_back(" )");
  return count;
}

void BindParameters(fb::Statement& statement, const StatementText& text) {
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
