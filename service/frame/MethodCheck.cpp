/*
 * Validates a DataMethod declaration by running Checker once: names, then body, queries and steps.
 * CheckNames must come first because it fills keys_, keywords_, values_ and description_, which
 * the later checks read. CheckQueries counts the counted statements that CheckSteps then uses. The
 * first fault throws std::logic_error, so a run reports only one fault.
 */
#include "service/frame/MethodCheck.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <variant>

namespace ovisto {
namespace {

class Checker {
 public:
  explicit Checker(const DataMethod& method) : method_(method) {}

  void Run() {
    CheckNames();
    CheckBody();
    CheckQueries();
    CheckSteps();
  }

 private:
  [[noreturn]] void Refuse(const std::string& fault) const {
    throw std::logic_error("data method " + method_.name + ": " + fault);
  }

  void CheckNames() {
    for (const auto& key : method_.keys) {
      // Duplicates are found through the result of the insert. Keyword keys are also collected for
      // the check on pasted text.
      if (!keys_.insert(key.name).second) Refuse("option key " + key.name + " declared twice");
      if (key.kind == OptionKind::Keyword) keywords_.insert(key.name);
    }
    description_ = DescribeMethod(method_);
    // Row values are gathered from the parts' description, leading parts included. A value set by
    // any part may be read by any other, and the order of the parts is not checked.
    for (const auto& value : description_.sets) {
      if (keys_.count(value.name) != 0) {
        Refuse("row value " + value.name + " has the name of an option key");
      }
      values_.insert(value.name);
    }
    // Names read by parts are checked only after every key and value has been gathered.
    for (const auto& name : description_.uses) CheckDeclared(name, "a computed key");
    for (const auto& piece : method_.successLog) {
      if (const auto* ref = std::get_if<OptionRef>(&piece))
        CheckDeclared(ref->name, "its log text");
    }
  }

  void CheckDeclared(const std::string& name, const std::string& where) const {
    if (keys_.count(name) == 0 && values_.count(name) == 0) {
      Refuse(where + " reads " + name + ", which is neither an option key nor a row value");
    }
  }

  void CheckBody() const {
    if (method_.body && !method_.parts.empty()) {
      Refuse("a body replaces the statement and answer parts; it cannot stand beside them");
    }
  }

  void CheckQueries() {
    for (const auto& use : description_.queries) {
      const Query& query = *use.query;
      for (const auto& line : query.lines) {
        for (const auto& name : line.Uses()) CheckDeclared(name, "a statement line");
        for (const auto& piece : line.pieces) {
          const auto* ref = std::get_if<OptionRef>(&piece);
          // An OptionRef piece is written into the SQL text itself. Only Keyword keys may stand
          // there, because ReadOptions restricts their values to the allowed words; a Text key
          // here would put request text into the statement.
          if (ref != nullptr && keywords_.count(ref->name) == 0) {
            Refuse("a statement line writes " + ref->name +
                   " into its text, but only checked keywords may stand there");
          }
        }
      }
      if (query.paged && keys_.count("CT") == 0) Refuse("a paged statement needs the key CT");
      // Counted statements are tallied here and checked below and in CheckSteps.
      if (query.counted) ++countedQueries_;
    }
    if (countedQueries_ > 1) Refuse("only one statement may be counted");
    PartDescription leading;
    DescribeParts(method_.leadingParts, leading);
    // Leading parts run before the connection is open, so any statement among them is refused.
    if (!leading.queries.empty()) Refuse("leading keys run before the connection is open");
  }

  void CheckSteps() const {
    const auto& steps = method_.steps;
    // Each step is counted over the whole list. After this loop every listed step appears once, so
    // position() is unambiguous.
    for (const FrameStep step : steps) {
      if (std::count(steps.begin(), steps.end(), step) > 1) Refuse("a step is listed twice");
    }
    // For an absent step this returns steps.size(), so an absent step compares as coming after
    // every listed one.
    const auto position = [&](FrameStep step) {
      return std::find(steps.begin(), steps.end(), step) - steps.begin();
    };
    const auto has = [&](FrameStep step) {
      return std::find(steps.begin(), steps.end(), step) != steps.end();
    };
    if (!has(FrameStep::SessionCheck)) Refuse("the steps lack the session check");
    if (has(FrameStep::LeadingKeys) &&
        position(FrameStep::LeadingKeys) > position(FrameStep::SessionCheck)) {
      Refuse("leading keys come before the session check");
    }
    if (!method_.leadingParts.empty() && !has(FrameStep::LeadingKeys)) {
      Refuse("leading keys are declared but their step is not listed");
    }
    if (!has(FrameStep::Statements)) Refuse("the steps lack the answer");
    // A body or any statement in the parts needs the connection before the answer step.
    const bool needsConnection = method_.body || !description_.queries.empty();
    if (needsConnection && (!has(FrameStep::Connection) ||
                            position(FrameStep::Connection) > position(FrameStep::Statements))) {
      Refuse("the answer runs statements, so the connection must come before it");
    }
    if (has(FrameStep::Connection) && has(FrameStep::SessionValues) &&
        position(FrameStep::SessionValues) > position(FrameStep::Connection)) {
      Refuse("the connection needs the session values before it");
    }
    // countedQueries_ is at most 1 here, because CheckQueries refuses more.
    if (countedQueries_ == 1 && !has(FrameStep::CountQuery)) {
      Refuse("a counted statement needs the count step");
    }
    if (has(FrameStep::CountQuery) &&
        position(FrameStep::CountQuery) < position(FrameStep::Statements)) {
      Refuse("the count runs after the answer's statements");
    }
  }

  const DataMethod& method_;
  PartDescription description_;
  std::set<std::string> keys_;
  std::set<std::string> keywords_;
  std::set<std::string> values_;
  int countedQueries_ = 0;
};

}  // namespace

void CheckDataMethod(const DataMethod& method) {
  Checker(method).Run();
}

PartDescription DescribeMethod(const DataMethod& method) {
  PartDescription description;
  // Leading parts are described first, and the answer parts then append to the same description.
  DescribeParts(method.leadingParts, description);
  DescribeParts(method.parts, description);
  return description;
}

}  // namespace ovisto
