/*
 * Keeps an INI text as a list of parsed lines that still hold their original text, so ToText
 * writes unchanged comments, blank lines and spacing back as they were. Lookups go by position:
 * FindSection finds a header, SectionEnd the next header, and FindKey an entry between the two,
 * each returning lines_.size() for not found. Names compare case-insensitively after trimming, and
 * edits replace, insert or erase whole lines.
 */
#include "platform/rtl/IniDocument.h"

#include <algorithm>

#include "platform/rtl/UnicodeCase.h"

namespace ovisto::rtl {
namespace {

// Only blanks and tabs are trimmed; an all-blank text gives the empty view.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A final line break adds no empty line, because the loop stops at the end: "a\n" and "a" both
    // give one line.
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
      // Only the first line decides whether ToText writes CRLF.
      if (document.lines_.empty()) document.lineBreak_ = "\r\n";
    }
    document.lines_.push_back(ParseLine(std::string(line)));
    pos = end + 1;
  }
  return document;
}

IniDocument::Line IniDocument::ParseLine(std::string text) {
  Line line;
  const std::string_view trimmed = Trim(text);
  // A header's name runs to its first ']', or to the end of the line when there is none: "[ Main ]
  // x" gives "Main".
  if (trimmed.starts_with('[')) {
    line.kind = Kind::Section;
    const std::size_t close = trimmed.find(']');
    line.name = Trim(trimmed.substr(1, close == std::string_view::npos ? close : close - 1));
  } else if (!trimmed.starts_with(';')) {
    // Lines starting with ';' and lines without '=' keep the default kind and are kept only as
    // text. The first '=' splits, so "a = b=c" is key "a" with value "b=c".
    const std::size_t equals = trimmed.find('=');
    if (equals != std::string_view::npos) {
      line.kind = Kind::Entry;
      line.name = Trim(trimmed.substr(0, equals));
      line.value = Trim(trimmed.substr(equals + 1));
    }
  }
  line.text = std::move(text);
  return line;
}

std::string IniDocument::ToText() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += lineBreak_;
  }
  return text;
}

std::size_t IniDocument::FindSection(std::string_view section) const {
  section = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Lookups only see the first header with a given name; later duplicates are reached by
    // EraseSection alone.
    if (lines_[i].kind == Kind::Section && EqualsIgnoringUnicodeCase(lines_[i].name, section))
      return i;
  }
  return lines_.size();
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
  std::size_t end = header + 1;
  while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
  return end;
}

std::size_t IniDocument::FindKey(std::size_t header, std::string_view key) const {
  key = Trim(key);
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::Entry && EqualsIgnoringUnicodeCase(lines_[i].name, key)) return i;
  }
  return lines_.size();
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
  const std::size_t header = FindSection(section);
  if (header == lines_.size()) return std::nullopt;
  const std::size_t entry = FindKey(header, key);
  if (entry == lines_.size()) return std::nullopt;
  return lines_[entry].value;
}

bool IniDocument::HasSection(std::string_view section) const {
  return FindSection(section) != lines_.size();
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const std::size_t header = FindSection(section);
  if (header == lines_.size()) return keys;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::Entry) keys.push_back(lines_[i].name);
  }
  return keys;
}

std::vector<std::string> IniDocument::Sections() const {
  std::vector<std::string> sections;
  for (const Line& line : lines_) {
    if (line.kind != Kind::Section) continue;
    // Names that differ only in case are listed once, with the first spelling met.
    const bool seen = std::any_of(sections.begin(), sections.end(), [&](const std::string& s) {
      return EqualsIgnoringUnicodeCase(s, line.name);
    });
    if (!seen) sections.push_back(line.name);
  }
  return sections;
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  std::size_t header = FindSection(section);
  if (header == lines_.size()) {
    // A missing section is appended at the end of the document, and FindKey then finds nothing in
    // it.
    header = lines_.size();
    std::string headerText = "[";
    headerText.append(Trim(section)).append("]");
    lines_.push_back(ParseLine(std::move(headerText)));
  }
  const std::size_t entry = FindKey(header, key);
  if (entry != lines_.size()) {
    Line& line = lines_[entry];
    // false tells the caller nothing changed; the comparison is with the value as ParseLine
    // trimmed it.
    if (line.value == Trim(value)) return false;
    // The whole line is rewritten as name=value, so the blanks around '=' and before the name are
    // not kept.
    line = ParseLine(line.name + "=" + std::string(value));  // keeps the first writer's case
    return true;
  }
  // After the section's last entry, so trailing comments and blank lines stay below it.
  std::size_t insertAt = header + 1;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::Entry) insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                ParseLine(std::string(Trim(key)) + "=" + std::string(value)));
  return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  const std::size_t header = FindSection(section);
  if (header == lines_.size()) return false;
  const std::size_t entry = FindKey(header, key);
  if (entry == lines_.size()) return false;
  // Only the first matching entry of the first matching section is removed.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(entry));
  return true;
}

bool IniDocument::EraseSection(std::string_view section) {
  bool erased = false;
  // Repeats until no header of that name is left, removing each duplicate section with all of its
  // lines up to the next header.
  for (std::size_t header = FindSection(section); header != lines_.size();
       header = FindSection(section)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    erased = true;
  }
  return erased;
}

}  // namespace ovisto::rtl
