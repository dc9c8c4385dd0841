#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovisto::rtl {

// The text of an ini file as lines, for reading and for editing in place: lines the edits
// do not touch (comments, blank and unknown lines, other keys) are written back unchanged.
// Section and key names compare without regard to case and to surrounding blanks; the
// first section of a name and the first key of a name in it are the ones that count.
// Names and values must already be checked (IniFile does this).
class IniDocument {
 public:
  static IniDocument Parse(std::string_view text);
  std::string ToText() const;

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  std::vector<std::string> Keys(std::string_view section) const;
  std::vector<std::string> Sections() const;

  // Each returns whether the text changed.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool EraseSection(std::string_view section);

 private:
  enum class Kind { Section, Entry, Other };
  struct Line {
    Kind kind = Kind::Other;
    std::string text;   // as written, without the line break
    std::string name;   // section name or key, trimmed
    std::string value;  // entry value, trimmed
  };

  static Line ParseLine(std::string text);
  // Index of the first header of `section`, or lines_.size().
  std::size_t FindSection(std::string_view section) const;
  // One past the last line that belongs to the section whose header is at `header`.
  std::size_t SectionEnd(std::size_t header) const;
  std::size_t FindKey(std::size_t header, std::string_view key) const;

  std::vector<Line> lines_;
  std::string lineBreak_ = "\n";
};

}  // namespace ovisto::rtl
