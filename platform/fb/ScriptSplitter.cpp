/*
 * Cuts a script into statements at the current terminator, which SkipLiteralOrComment keeps from
 * matching inside literals and comments. Splitter walks the script once and hands each piece to
 * Add. Add drops empty pieces and applies SET TERM at once, so the rest of the scan uses the new
 * terminator. It labels the other pieces as SQL, COMMIT or ROLLBACK with their ordinal and
 * starting line.
 */
#include "platform/fb/detail/ScriptSplitter.h"

#include <sstream>

#include "platform/fb/DbError.h"
#include "platform/fb/detail/NamedParameters.h"
#include "platform/fb/detail/SqlScanner.h"
#include "platform/rtl/AsciiCase.h"

namespace ovisto::fb::detail {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::vector<std::string> Words(std::string_view code) {
  std::istringstream stream{std::string(code)};
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Position of the first character that is neither blank nor inside a comment.
std::size_t FirstCodePosition(std::string_view text, std::size_t from) {
  for (auto pos = from; pos < text.size();) {
    if (kBlanks.find(text[pos]) != std::string_view::npos) {
      ++pos;
    } else if (IsCommentAt(text, pos)) {
      pos = SkipLiteralOrComment(text, pos);
    } else {
      return pos;
    }
  }
  return std::string_view::npos;
}

class Splitter {
 public:
  explicit Splitter(std::string_view script) : script_(script) {}

  std::vector<ScriptStatement> Run() {
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < script_.size();) {
      const auto next = SkipLiteralOrComment(script_, pos);
      if (next != pos) {
        pos = next;
      } else if (script_.substr(pos).starts_with(terminator_)) {
        const auto begin = start;
        const auto end = pos;
        pos += terminator_.size();  // before Add: SET TERM changes the terminator
        start = pos;
        Add(begin, end);
      } else {
        ++pos;
      }
    }
    // The text after the last terminator is a statement too; Add ignores it when only blanks and
    // comments remain.
    Add(start, script_.size());
    return std::move(statements_);
  }

 private:
  void Add(std::size_t begin, std::size_t end) {
    // The search stops at end so it cannot run into the next statement; a piece of only blanks and
    // comments, such as the gap in ";;", is skipped.
    const auto code = FirstCodePosition(script_.substr(0, end), begin);
    if (code == std::string_view::npos) return;
    auto text = script_.substr(code, end - code);
    text = text.substr(0, text.find_last_not_of(kBlanks) + 1);
    const auto words = Words(rtl::ToUpperAscii(WithoutComments(text)));
    // E.g. "SET TERM ^ ;" arrives here as "SET TERM ^" because the ';' was the terminator; it
    // makes no statement and takes no ordinal.
    if (words.size() >= 2 && words[0] == "SET" && words[1] == "TERM") {
      ChangeTerminator(text, words);
      return;
    }
    ScriptStatement statement;
    statement.kind = KindOf(words);
    statement.text = std::string(text);
    // Ordinals count only the statements kept, starting at 1.
    statement.ordinal = statements_.size() + 1;
    statement.line = LineAt(code);
    statements_.push_back(std::move(statement));
  }

  void ChangeTerminator(std::string_view text, const std::vector<std::string>& words) {
    if (words.size() != 3) {
      throw DbError("script", "SET TERM needs exactly one new terminator: " + std::string(text));
    }
    // The original spelling, not the upper-cased one.
    const auto original = Words(WithoutComments(text));
    terminator_ = original.at(2);
  }

  // Statements come in order, so lines are counted once over the whole script.
  std::size_t LineAt(std::size_t pos) {
    // countedUpTo_ only moves forward, so calls must come with rising positions, as Add's do.
    for (; countedUpTo_ < pos; ++countedUpTo_) {
      if (script_[countedUpTo_] == '\n') ++line_;
    }
    return line_;
  }

  static ScriptStatement::Kind KindOf(const std::vector<std::string>& words) {
    // "COMMIT" or "COMMIT WORK" ends the transaction; "COMMIT RETAINING" or anything longer runs
    // as plain SQL.
    const bool oneWordOrWork = words.size() == 1 || (words.size() == 2 && words[1] == "WORK");
    if (oneWordOrWork && words[0] == "COMMIT") return ScriptStatement::Kind::Commit;
    if (oneWordOrWork && words[0] == "ROLLBACK") return ScriptStatement::Kind::Rollback;
    return ScriptStatement::Kind::Sql;
  }

  std::string_view script_;
  std::string terminator_ = ";";
  std::size_t countedUpTo_ = 0;
  std::size_t line_ = 1;
  std::vector<ScriptStatement> statements_;
};

}  // namespace

std::vector<ScriptStatement> SplitScript(std::string_view script) {
  return Splitter(script).Run();
}

}  // namespace ovisto::fb::detail
